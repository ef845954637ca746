// The page's worker: runs the program (the module emscripten made, which
// comes before this script) and passes messages both ways. The program gives
// the worker back at every wait and after every slice of drawings; only
// then do the page's messages, keys among them, come in.
"use strict";

const talmorvenWorker = (() => {
  let module = null;
  let wantsFrame = true;
  let wake = null;  // ends the current yield early: a message came in
  const turns = new MessageChannel();
  let afterTurn = null;
  turns.port1.onmessage = () => {
    const resume = afterTurn;
    afterTurn = null;
    resume();
  };

  const handle = (message) => {
    if (message.type === "key" && message.code !== undefined) module._talmorven_type(message.code);
    else if (message.type === "key") module._talmorven_key(message.keyNumber);
    else if (message.type === "break") module._talmorven_break();
    else if (message.type === "frame") wantsFrame = true;
    if (wake) wake();
  };

  // Builds the argument vector in the module's memory; it lives as long as the run.
  const argv = (args) => {
    const pointers = module._malloc(4 * Math.max(args.length, 1));
    args.forEach((arg, i) => {
      const size = module.lengthBytesUTF8(arg) + 1;
      const text = module._malloc(size);
      module.stringToUTF8(arg, text, size);
      module.HEAPU32[(pointers >> 2) + i] = text;
    });
    return pointers;
  };

  const early = [];  // what came while the module was being made: keys typed at once
  const start = async (message) => {
    module = await createTalmorven();
    self.onmessage = (event) => handle(event.data);
    const run = module.ccall("talmorven_run", null, ["number", "number", "string"],
                       [message.args.length, argv(message.args), message.mode], { async: true });
    // The run has its machine now, until its first turn at the latest.
    early.splice(0).forEach(handle);
    await run;
  };
  self.onmessage = (event) => {
    if (event.data.type !== "start") early.push(event.data);
    else start(event.data).catch((error) => postMessage({ type: "crash", text: String(error) }));
  };

  return {
    wantsFrame: () => wantsFrame,
    show(cells, mode, columns, border, row, column, visible, top, bottom, drawing, endsAt, waiting) {
      wantsFrame = false;
      postMessage({ type: "frame", cells, mode, columns, border, cursor: { row, column, visible: visible !== 0, top, bottom },
                    drawing, endsAt, waiting, memory: module.HEAPU8.buffer.byteLength }, [cells.buffer]);
    },
    ended: (status, how) => postMessage({ type: "ended", status, how }),
    refused: (line) => postMessage({ type: "refused", line }),
    // Gives the worker's events their turn: at once after them when
    // `milliseconds` is short (a timer would wait 4 ms at least), else after
    // that long, or sooner if a message comes.
    yieldFor(milliseconds) {
      return new Promise((resume) => {
        if (milliseconds < 4) {
          afterTurn = resume;
          turns.port2.postMessage(0);
          return;
        }
        const timer = setTimeout(() => { wake = null; resume(); }, milliseconds);
        wake = () => { wake = null; clearTimeout(timer); resume(); };
      });
    },
  };
})();
