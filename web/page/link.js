// The link: the session and its options in the address's fragment, and a link's session replayed.

import { $, encoder, decoder } from "./dom.js";
import { session, start } from "./session.js";
import { names } from "./names.js";

// Longer links may be cut short on their way through mail, chat and course sites.
const LIMIT = 8000;  // characters after the "#"

// The input's bytes as few characters: letters, digits and "-" as they are, a space "_", a
// newline ".", any other byte %XX.
function encodeBytes(bytes) {
  let text = "";
  for (const b of bytes) {
    const c = String.fromCharCode(b);
    text += /[0-9A-Za-z-]/.test(c) ? c : b === 32 ? "_" : b === 10 ? "." :
      "%" + b.toString(16).toUpperCase().padStart(2, "0");
  }
  return text;
}

function decodeBytes(text) {
  if (!/^(?:[0-9A-Za-z_.-]|%[0-9A-Fa-f]{2})*$/.test(text)) {
    return null;
  }
  const bytes = [];
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === "%") {
      bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      bytes.push(c === "_" ? 32 : c === "." ? 10 : c.charCodeAt(0));
    }
  }
  return Uint8Array.from(bytes);
}

// The check at the end of a link: the length of what comes before it and its checksum
// (32-bit FNV-1a), so that a link cut short anywhere, or changed, is told from a whole one.
function checkOf(text) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return text.length + "-" + hash.toString(16).padStart(8, "0");
}

// The fragment for the session as it stands: first "sum=" the check of all that follows, then
// "in=" the input, "end" if it ended, and "explain", "kahn" and "check=" the order applied if
// those options are on. The check comes first so that a link cut short anywhere still starts
// with it, and a link without one is told to be an older link, made before links had it.
function fragment() {
  const text = fields();
  return "sum=" + checkOf(text) + "&" + text;
}

function fields() {
  const parts = ["in=" + encodeBytes(session.input)];
  if (session.ended) {
    parts.push("end");
  }
  if ($("opt-explain").checked) {
    parts.push("explain");
  }
  if ($("opt-kahn").checked) {
    parts.push("kahn");
  }
  if (session.checkOrder !== "") {
    parts.push("check=" + encodeBytes(encoder.encode(session.checkOrder)));
  }
  const named = names.linkText();  // "ID NAME" lines, the vertices' names
  if (named) {
    parts.push("names=" + encodeBytes(encoder.encode(named)));
  }
  return parts.join("&");
}

// What a fragment asks for, or {error}; null for an address without one.
function parse(hash) {
  const text = hash.replace(/^#/, "");
  if (!text) {
    return null;
  }
  if (text.length > LIMIT) {
    return { error: "This link is " + text.length + " characters long, more than the " +
      LIMIT + " a link of this page holds, so it was not read." };
  }
  const broken = { error: "This link can't be read (it may have been cut short or changed), " +
    "so the page starts afresh." };
  let body = text;
  let older = true;
  if (text.startsWith("sum=")) {
    const at = text.indexOf("&");
    body = at < 0 ? "" : text.slice(at + 1);
    if (at < 0 || checkOf(body) !== text.slice("sum=".length, at)) {
      return { error: "This link has been cut short or changed (its check doesn't match), so " +
        "its session was not replayed: the page starts afresh. Ask for the whole link." };
    }
    older = false;
  }
  const link = { input: null, ended: false, explain: false, kahn: false, check: null, older,
                 names: null, exercise: null };
  for (const part of body.split("&")) {
    const [key, value] = part.split(/=(.*)/s);
    if (key === "in" && value !== undefined && link.input === null) {
      link.input = decodeBytes(value);
      if (link.input === null) {
        return broken;
      }
    } else if (key === "check" && value !== undefined && link.check === null) {
      const order = decodeBytes(value);
      if (order === null) {
        return broken;
      }
      link.check = decoder.decode(order);
    } else if (key === "names" && value !== undefined && link.names === null) {
      const text = decodeBytes(value);
      if (text === null) {
        return broken;
      }
      link.names = names.parseLinkText(decoder.decode(text));
      if (link.names === null) {
        return broken;
      }
    } else if (key === "ex" && value !== undefined && link.exercise === null &&
               /^[\w-]{1,40}$/.test(value)) {
      link.exercise = value;  // an exercise's name, shown by the Exercise panel
    } else if ((key === "end" || key === "explain" || key === "kahn") && value === undefined) {
      link[key === "end" ? "ended" : key] = true;
    } else {
      return broken;
    }
  }
  return link.input === null && link.exercise === null ? broken : link;
}

// The input cut after each newline: the lines as the program reads them, each echoed.
function chunksOf(input) {
  const chunks = [];
  let at = 0;
  while (at < input.length) {
    const newline = input.indexOf(10, at);
    const end = newline < 0 ? input.length : newline + 1;
    const bytes = input.slice(at, end);
    chunks.push({ bytes, echo: decoder.decode(bytes) });
    at = end;
  }
  return chunks;
}

function note(text) {
  $("keep-note").textContent = text;
}

// Sets the options a link names and replays its session in a new run; a link that can't be
// read is said so, and the page starts as it always does.
function open() {
  const link = parse(location.hash);
  if (!link || link.error) {
    names.setAll([]);
    note(link ? link.error : "");
    return start([], false);
  }
  if (link.exercise !== null) {
    window.dispatchEvent(new CustomEvent("toposort-exercise-link", { detail: link.exercise }));
    if (link.input === null) {
      note("The exercise of the link, below.");
      return start([], false);
    }
  }
  $("opt-explain").checked = link.explain;
  $("opt-kahn").checked = link.kahn;
  $("opt-check-order").value = link.check === null ? "" : link.check;
  session.checkOrder = link.check === null ? "" : link.check.trim();
  session.argsOverride = null;
  names.setAll(link.names || []);
  note(link.older ? "The session of the link, replayed. The link has no check (it was made " +
    "before the page's links had one), so whether it was cut short can't be told."
    : "The session of the link, replayed.");
  return start(chunksOf(link.input), link.ended);
}

// The link of the session into the address bar, and onto the clipboard where the browser lets
// the page write there.
async function copy() {
  const text = fragment();
  if (text.length > LIMIT) {
    note("This session needs a link of " + text.length + " characters, more than the " + LIMIT +
      " a link of this page holds. Download its input instead.");
    return null;
  }
  const address = location.href.replace(/#.*$/s, "") + "#" + text;
  history.replaceState(null, "", address);
  try {
    await navigator.clipboard.writeText(address);
    note("Link copied: opening it replays this session.");
  } catch (e) {
    note("The link is in the address bar (this browser doesn't let the page copy it): " +
      "opening it replays this session.");
  }
  return address;
}

$("copy-link").addEventListener("click", copy);
// A link opened in the same tab, or the fragment edited by hand.
window.addEventListener("hashchange", () => {
  if (location.hash.replace(/^#/, "") !== fragment()) {
    open();
  }
});

export const link = { LIMIT, fragment, parse, open, copy, checkOf };
