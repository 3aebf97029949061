// The page kept for use without a network, where it is served over HTTP: a service worker
// (sw.js) keeps every file of the site once the page has loaded. From file:// the files are at
// hand already, and no worker can be registered there.

import { $ } from "./dom.js";

function say(text) {
  $("offline-note").textContent = text;
}

// The manifest too is only for a page served: from file:// the browser refuses to read it
// (a console error on every load) and nothing could be installed anyway.
if (location.protocol !== "file:") {
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.appendChild(manifest);
}

if (location.protocol !== "file:" && "serviceWorker" in navigator) {
  const before = navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    say(before
      ? "A new version of this page has been installed: reload the page to use it."
      : "This page now works offline too: opened again without a network, it runs as it does now.");
  });
  // After the first screen, which must not wait for the whole site to be fetched.
  window.addEventListener("load", () => {
    navigator.serviceWorker.register("sw.js").catch((e) => {
      say("This page could not be kept for use offline: " + e.message);
    });
  });
}
