// The controls of the dialogue: the line and its keys (and lines pasted into it), End input,
// Start again, and the options (--explain, --kahn and the --check box).

import { $, encoder } from "./dom.js";
import { runProgram } from "./run.js";
import {
  session, send, endInput, restart, optionsChanged, hold, release, enqueue, command, currentArgs,
} from "./session.js";

const lineInput = $("line");
let keyTime = null;  // when Enter was pressed in the line, for the timings

lineInput.addEventListener("keydown", (event) => {
  if (event.key === "Enter") {
    keyTime = event.timeStamp;
  } else if ((event.key === "d" || event.key === "D") && event.ctrlKey && !event.altKey &&
             !event.metaKey) {
    event.preventDefault();
    const text = lineInput.value;
    lineInput.value = "";
    endInput(encoder.encode(text), text);
  }
});

$("line-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const started = keyTime !== null ? keyTime : performance.now();
  keyTime = null;
  const text = lineInput.value;
  lineInput.value = "";
  send(encoder.encode(text + "\n"), text + "\n", started);
});

// Lines pasted at once go in as lines, each typed in turn; what follows the last line break
// stays in the line.
lineInput.addEventListener("paste", (event) => {
  const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
  if (!/[\r\n]/.test(text)) {
    return;  // a line of its own: the field takes it as it is
  }
  event.preventDefault();
  const value = lineInput.value;
  const whole =
    value.slice(0, lineInput.selectionStart) + text + value.slice(lineInput.selectionEnd);
  const lines = whole.split(/\r?\n|\r/);
  lineInput.value = lines.pop();
  for (const line of lines) {
    send(encoder.encode(line + "\n"), line + "\n");
  }
});

$("end-input").addEventListener("click", () => {
  const text = lineInput.value;
  lineInput.value = "";
  endInput(encoder.encode(text), text);
  lineInput.focus();
});

$("restart").addEventListener("click", () => {
  restart().then(() => lineInput.focus());
});

// An option ticked or unticked hands the focus back to the line, so that what is typed next
// goes to the program rather than to the checkbox.
for (const id of ["opt-explain", "opt-kahn"]) {
  $(id).addEventListener("change", () => {
    optionsChanged();
    if (!lineInput.disabled) {
      lineInput.focus();
    }
  });
}

// The --check box: its order applies after a pause in the typing, or at once with its button
// or Enter; an empty box is no --check. "Runs as:" shows the order as it is typed. An order
// the program refuses (a usage error) is shown beside the box and not applied, so that the
// session stays as it was.
const CHECK_PAUSE_MS = 700;
const box = $("opt-check-order");
const boxError = $("opt-check-error");
let pause = null;

function showBoxError(text) {
  boxError.textContent = text;
  if (text) {
    box.setAttribute("aria-invalid", "true");
  } else {
    box.removeAttribute("aria-invalid");
  }
}

function applyOrder() {
  if (pause) {
    clearTimeout(pause);
    pause = null;
    release();
  }
  const order = box.value.trim();
  return enqueue(async () => {
    if (order === session.checkOrder) {
      showBoxError("");
      $("command").textContent = command(currentArgs());
      return false;
    }
    if (order !== "") {
      // The program's own judgement of the arguments: a run with no input at all.
      const trial = await runProgram(currentArgs(order), new Uint8Array(0), true);
      if (trial.status === 2) {
        const said = trial.output.text(0, trial.output.length).split("\n")[0];
        showBoxError(said);
        $("command").textContent = command(currentArgs());
        return false;
      }
    }
    showBoxError("");
    session.checkOrder = order;
    $("command").textContent = command(currentArgs());
    return "full";
  });
}

box.addEventListener("input", () => {
  $("command").textContent = command(currentArgs(box.value.trim()));
  if (!pause) {
    hold();  // the page isn't idle while an order waits for its pause
  } else {
    clearTimeout(pause);
  }
  pause = setTimeout(applyOrder, CHECK_PAUSE_MS);
});
box.addEventListener("keydown", (event) => {
  if (event.key === "Enter") {
    event.preventDefault();
    applyOrder();
  }
});
$("opt-check-apply").addEventListener("click", applyOrder);
