// The controls of the dialogue: the line and its keys (and lines pasted into it), End input,
// Start again, and the options.
"use strict";

(() => {
  const { $, encoder, send, endInput, restart, optionsChanged } = site;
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

  $("opt-explain").addEventListener("change", optionsChanged);
  $("opt-check").addEventListener("change", optionsChanged);
  $("opt-check-order").addEventListener("change", () => {
    if ($("opt-check").checked) {
      optionsChanged();
    }
  });
})();
