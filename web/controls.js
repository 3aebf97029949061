// The controls of the dialogue: the line and its keys, End input, Start again, and the options.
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
