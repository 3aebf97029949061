// The program's WebAssembly, compiled once; each run only instantiates it. Over HTTP its .wasm
// is fetched and compiled as it arrives; from file://, where nothing can be fetched, it comes as
// base64 in a script (toposort-wasm.js), loaded only then.

let compiled = null;
export function program() {
  if (!compiled) {
    compiled = location.protocol === "file:" ? fromScript()
      : fromNetwork().catch(() => fromScript());
  }
  return compiled;
}

async function fromNetwork() {
  try {
    return await WebAssembly.compileStreaming(fetch("toposort.wasm"));
  } catch (e) {
    // A host that serves it with another type than application/wasm: compiled from its bytes.
    const response = await fetch("toposort.wasm");
    if (!response.ok) {
      throw new Error("toposort.wasm: " + response.status);
    }
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

function fromScript() {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = "toposort-wasm.js";
    script.onload = resolve;
    script.onerror = () => reject(new Error("toposort-wasm.js could not be loaded"));
    document.head.appendChild(script);
  }).then(() => {
    const text = atob(window.toposortWasm);
    delete window.toposortWasm;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) {
      bytes[i] = text.charCodeAt(i);
    }
    return WebAssembly.compile(bytes);
  });
}
