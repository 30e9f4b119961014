// The page's side of the application, placed in the page before its own
// scripts: window.__VANTORIUM__.invoke(command, args) returns a promise of
// the command's result (rejected with the error value), and
// .listen(channel, handler) resolves to the function that ends the
// subscription; until then handler({event, payload}) runs for every event
// of that channel. The page knows it runs in the program by this object.
(() => {
  const port = window.webkit.messageHandlers.vantorium;
  const listeners = new Map();
  const invoke = (cmd, args = {}) =>
    port.postMessage(JSON.stringify({ cmd, args })).then((text) => {
      const settled = JSON.parse(text);
      if ("ok" in settled) return settled.ok;
      throw settled.err;
    });
  const listen = (channel, handler) => {
    if (!listeners.has(channel)) listeners.set(channel, new Set());
    const entry = (payload) => handler({ event: channel, payload });
    listeners.get(channel).add(entry);
    return Promise.resolve(() => {
      listeners.get(channel).delete(entry);
    });
  };
  // Called by the application for each event.
  const emit = (channel, payload) => {
    for (const entry of listeners.get(channel) ?? []) {
      try {
        entry(payload);
      } catch (error) {
        console.error(error);
      }
    }
  };
  Object.defineProperty(window, "__VANTORIUM__", {
    value: Object.freeze({ invoke, listen, emit }),
  });
})();
