// The page: the emulated PC's display drawn on a canvas, the keys passed to
// the program, the options form, the line that says how the run ended, and
// window.talmorven for tests and scripts. The program itself runs in a
// worker (worker.js), so this thread only paints and listens.
"use strict";

(() => {
  // Filled in when the page is made: the PC's colours (platform/classic_palette.h)
  // and the glyphs of codes 32 to 126, 16 bytes each.
  const PALETTE = /*@PALETTE@*/[];
  const GLYPHS = Uint8Array.from(atob("/*@GLYPHS@*/"), (c) => c.charCodeAt(0));

  const ROWS = 25;
  const MAX_COLUMNS = 80;
  const GLYPH_WIDTH = 8;
  const GLYPH_HEIGHT = 16;
  const MARGIN = 16;  // the border around the text area, in the display's pixels
  const WIDTH = 2 * MARGIN + MAX_COLUMNS * GLYPH_WIDTH;
  const HEIGHT = 2 * MARGIN + ROWS * GLYPH_HEIGHT;
  const MONOCHROME = 7;
  const GREY_MODES = [0, 2];
  // Scan lines of a character cell in each mode: the cursor's shape is given in these.
  const cellLines = (mode) => (mode === MONOCHROME ? 14 : 8);
  // The monochrome display's two shades, normal and bright.
  const MONO_NORMAL = 0xaaaaaa;
  const MONO_BRIGHT = 0xffffff;
  const MONO_UNDERLINE_LINE = 13;  // of the 14-line cell
  // Blinking: the cursor turns every 16 refreshes of a 60 Hz display, blinking text every 32.
  const CURSOR_BLINK_MS = 16 * 1000 / 60;
  const TEXT_BLINK_MS = 32 * 1000 / 60;

  const OPTIONS = ["seed", "numbers", "rate", "drawings"];
  // Keys that type no character, by the browser's name, with the PC's key number.
  const NAMED_KEYS = {
    F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68, F11: 133, F12: 134,
    ArrowUp: 72, ArrowLeft: 75, ArrowRight: 77, ArrowDown: 80,
    Home: 71, End: 79, PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
  };
  // Keys that type a control code, which the program's key table knows.
  const CONTROL_CODES = { Enter: 13, Tab: 9, Backspace: 8, Escape: 27 };
  const F1 = { keyNumber: 59 };
  const ENTER = { code: 13 };

  const grey = (rgb) => {
    const value = Math.round(0.299 * (rgb >> 16) + 0.587 * ((rgb >> 8) & 0xff) + 0.114 * (rgb & 0xff));
    return (value << 16) | (value << 8) | value;
  };

  // What a cell's attribute shows as in a mode: foreground, background, underline, blink.
  const looks = (mode, attribute) => {
    const blink = (attribute & 0x80) !== 0;
    if (mode === MONOCHROME) {
      const bright = (attribute & 0x08) !== 0;
      const shade = bright ? MONO_BRIGHT : MONO_NORMAL;
      if ((attribute & 0x77) === 0) return { fg: 0, bg: 0, underline: false, blink };
      if ((attribute & 0x77) === 0x70) return { fg: 0, bg: MONO_NORMAL, underline: false, blink };
      return { fg: shade, bg: 0, underline: (attribute & 7) === 1, blink };
    }
    let fg = PALETTE[attribute & 15];
    let bg = PALETTE[(attribute >> 4) & 7];
    if (GREY_MODES.includes(mode)) [fg, bg] = [grey(fg), grey(bg)];
    return { fg, bg, underline: false, blink };
  };
  const borderShown = (frame) => (frame.mode === MONOCHROME ? 0 : frame.border & 15);
  const borderRgb = (frame) => {
    const rgb = PALETTE[borderShown(frame)];
    return GREY_MODES.includes(frame.mode) ? grey(rgb) : rgb;
  };
  // The glyph rows a range of the mode's scan lines covers.
  const glyphRows = (mode, first, last) => {
    const lines = cellLines(mode);
    return [Math.floor((first * GLYPH_HEIGHT) / lines), Math.floor(((last + 1) * GLYPH_HEIGHT) / lines)];
  };

  const page = {
    canvas: document.getElementById("screen"),
    line: document.getElementById("ended"),
    problem: document.getElementById("problem"),
  };
  const context = page.canvas.getContext("2d", { alpha: false });
  page.canvas.width = WIDTH;
  page.canvas.height = HEIGHT;
  const image = context.createImageData(WIDTH, HEIGHT);
  const pixels = new Uint32Array(image.data.buffer);
  const abgr = (rgb) => 0xff000000 | ((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16);

  // --- painting ---
  let incoming = null;   // the latest frame from the worker, not painted yet
  let painted = null;    // the frame on the canvas
  let paintedCells = null;
  let paintedLooks = "";  // what the blink phases and the cursor looked like when painted
  let dirty = null;       // the rectangle painted since the last put

  const cellWidth = (frame) => (frame.columns === 40 ? 2 * GLYPH_WIDTH : GLYPH_WIDTH);
  const fill = (x, y, w, h, rgb) => {
    const colour = abgr(rgb);
    for (let j = y; j < y + h; ++j) pixels.fill(colour, j * WIDTH + x, j * WIDTH + x + w);
    grow(x, y, w, h);
  };
  const grow = (x, y, w, h) => {
    if (!dirty) dirty = { x0: x, y0: y, x1: x + w, y1: y + h };
    else dirty = { x0: Math.min(dirty.x0, x), y0: Math.min(dirty.y0, y), x1: Math.max(dirty.x1, x + w), y1: Math.max(dirty.y1, y + h) };
  };

  const cursorOn = (frame, now) => frame.cursor.visible && Math.floor(now / CURSOR_BLINK_MS) % 2 === 0;
  const textOn = (now) => Math.floor(now / TEXT_BLINK_MS) % 2 === 0;

  const paintCell = (frame, row, column, now) => {
    const index = 2 * (row * MAX_COLUMNS + column);
    const character = frame.cells[index];
    const look = looks(frame.mode, frame.cells[index + 1]);
    const fg = look.blink && !textOn(now) ? look.bg : look.fg;
    const width = cellWidth(frame);
    const scale = width / GLYPH_WIDTH;
    const x0 = MARGIN + column * width;
    const y0 = MARGIN + row * GLYPH_HEIGHT;
    const glyph = character >= 32 && character <= 126 ? (character - 32) * GLYPH_HEIGHT : -1;
    const [underTop, underEnd] = look.underline ? glyphRows(frame.mode, MONO_UNDERLINE_LINE, MONO_UNDERLINE_LINE) : [0, 0];
    const cursorHere = cursorOn(frame, now) && frame.cursor.row === row + 1 && frame.cursor.column === column + 1;
    const [cursorTop, cursorEnd] = cursorHere ? glyphRows(frame.mode, frame.cursor.top, frame.cursor.bottom) : [0, 0];
    const fgColour = abgr(fg);
    const bgColour = abgr(look.bg);
    const cursorColour = abgr(look.fg);
    for (let y = 0; y < GLYPH_HEIGHT; ++y) {
      const bits = glyph < 0 ? 0 : GLYPHS[glyph + y];
      const under = y >= underTop && y < underEnd;
      const cursor = y >= cursorTop && y < cursorEnd;
      const base = (y0 + y) * WIDTH + x0;
      for (let x = 0; x < width; ++x) {
        const on = under || (bits & (0x80 >> Math.floor(x / scale))) !== 0;
        pixels[base + x] = cursor ? cursorColour : on ? fgColour : bgColour;
      }
    }
    grow(x0, y0, width, GLYPH_HEIGHT);
  };

  const paintBorder = (frame) => {
    const rgb = borderRgb(frame);
    fill(0, 0, WIDTH, MARGIN, rgb);
    fill(0, HEIGHT - MARGIN, WIDTH, MARGIN, rgb);
    fill(0, MARGIN, MARGIN, HEIGHT - 2 * MARGIN, rgb);
    fill(WIDTH - MARGIN, MARGIN, MARGIN, HEIGHT - 2 * MARGIN, rgb);
  };

  // Paints what changed since the last frame painted, blinking included.
  const paint = (now) => {
    const frame = incoming || painted;
    if (!frame) return;
    const phases = `${cursorOn(frame, now)} ${textOn(now)}`;
    const whole = !painted || painted.mode !== frame.mode || painted.columns !== frame.columns;
    if (whole || borderRgb(painted) !== borderRgb(frame)) paintBorder(frame);
    if (whole) fill(MARGIN, MARGIN, MAX_COLUMNS * GLYPH_WIDTH, ROWS * GLYPH_HEIGHT, 0);
    const phaseTurned = phases !== paintedLooks;
    const cursorMoved = !painted || painted.cursor.row !== frame.cursor.row || painted.cursor.column !== frame.cursor.column ||
      painted.cursor.visible !== frame.cursor.visible || painted.cursor.top !== frame.cursor.top || painted.cursor.bottom !== frame.cursor.bottom;
    for (let row = 0; row < ROWS; ++row) {
      for (let column = 0; column < frame.columns; ++column) {
        const index = 2 * (row * MAX_COLUMNS + column);
        const changed = whole || frame.cells[index] !== paintedCells[index] || frame.cells[index + 1] !== paintedCells[index + 1];
        const blinking = phaseTurned && (frame.cells[index + 1] & 0x80) !== 0;
        const atCursor = (cursorMoved || phaseTurned) &&
          ((frame.cursor.row === row + 1 && frame.cursor.column === column + 1) ||
           (painted && painted.cursor.row === row + 1 && painted.cursor.column === column + 1));
        if (changed || blinking || atCursor) paintCell(frame, row, column, now);
      }
    }
    if (dirty) {
      context.putImageData(image, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
      dirty = null;
    }
    painted = frame;
    paintedCells = frame.cells;
    paintedLooks = phases;
    // state() goes with frame(): the progress of the frame on the screen.
    progress = { drawing: frame.drawing, endsAt: frame.endsAt };
    if (phase === "running" || phase === "final wait") phase = frame.waiting ? "final wait" : "running";
    if (incoming) {
      incoming = null;
      if (ending) finish(ending);
      else if (worker && phase !== "ended") worker.postMessage({ type: "frame" });
    }
  };
  const refresh = (now) => {
    paint(now);
    requestAnimationFrame(refresh);
  };

  // The screen in whole multiples of device pixels, so that it stays sharp;
  // scaled down to fit where even one multiple does not.
  const fit = () => {
    const ratio = window.devicePixelRatio || 1;
    const room = page.canvas.parentElement.getBoundingClientRect();
    const across = Math.max(room.width, 1) * ratio;
    const down = Math.max(window.innerHeight - 16, 1) * ratio;
    const multiple = Math.floor(Math.min(across / WIDTH, down / HEIGHT));
    const scale = multiple >= 1 ? multiple / ratio : Math.min(across / WIDTH, down / HEIGHT) / ratio;
    page.canvas.style.width = `${WIDTH * scale}px`;
    page.canvas.style.height = `${HEIGHT * scale}px`;
  };
  const watchRatio = () => {
    matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener("change", () => { fit(); watchRatio(); }, { once: true });
  };

  // --- the run ---
  let worker = null;
  let phase = "running";
  let status = null;
  let progress = { drawing: "0", endsAt: null };
  let samples = [];  // [time, drawing] over the last second or so, for rate()

  const query = new URLSearchParams(location.search);
  const args = [];
  for (const [key, value] of query) if (OPTIONS.includes(key)) args.push(`--${key}`, value);
  const mode = query.has("mode") ? query.getAll("mode").pop() : null;

  let ending = null;
  const finish = (message) => {
    ending = null;
    phase = "ended";
    status = message.status;
    page.line.textContent = `${message.how} The program ended with status ${message.status}.`;
    document.body.classList.add("ended");
  };

  const onMessage = (message) => {
    if (message.type === "frame") {
      incoming = message;
      const now = performance.now();
      samples.push([now, BigInt(message.drawing)]);
      while (samples.length > 2 && now - samples[1][0] >= 1000) samples.shift();
    } else if (message.type === "ended") {
      if (incoming) ending = message;  // once the last frame is on the screen
      else finish(message);
    } else if (message.type === "refused" || message.type === "crash") {
      phase = "error";
      status = 2;
      page.problem.textContent = message.type === "refused" ? message.line : `talmorven: the page failed: ${message.text}`;
      document.body.classList.add("refused");
    }
  };

  const start = () => {
    if (worker) worker.terminate();
    phase = "running";
    status = null;
    ending = null;
    progress = { drawing: "0", endsAt: null };
    samples = [];
    page.line.textContent = "";
    document.body.classList.remove("ended", "refused");
    const source = document.getElementById("worker-source").textContent;
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    worker.onmessage = (event) => onMessage(event.data);
    worker.onerror = (event) => onMessage({ type: "crash", text: event.message });
    worker.postMessage({ type: "start", args, mode });
    page.canvas.focus();
  };

  const send = (key) => {
    if (worker && phase !== "ended" && phase !== "error") worker.postMessage({ type: "key", ...key });
  };

  // --- keys ---
  const keyOf = (event) => {
    if (event.key === "F1") return F1;
    if (event.key in NAMED_KEYS) return { keyNumber: NAMED_KEYS[event.key] };
    if (event.key in CONTROL_CODES) return { code: CONTROL_CODES[event.key] };
    if (event.key.length !== 1 || event.altKey || event.metaKey) return null;
    const code = event.key.charCodeAt(0);
    if (event.ctrlKey && /^[a-z]$/i.test(event.key)) return { code: event.key.toLowerCase().charCodeAt(0) - 96 };
    return code < 128 ? { code } : null;
  };
  page.canvas.addEventListener("keydown", (event) => {
    const breaking = event.ctrlKey && (event.key === "Cancel" || event.code === "Pause" || event.key.toLowerCase() === "c");
    if (breaking) {
      event.preventDefault();
      if (worker && phase !== "ended" && phase !== "error") worker.postMessage({ type: "break" });
      return;
    }
    const key = keyOf(event);
    if (!key) return;
    event.preventDefault();
    send(key);
  });
  page.canvas.addEventListener("click", () => page.canvas.focus());
  document.getElementById("press-f1").addEventListener("click", () => { send(F1); page.canvas.focus(); });
  document.getElementById("press-key").addEventListener("click", () => { send(ENTER); page.canvas.focus(); });
  document.getElementById("again").addEventListener("click", start);

  // --- the options form ---
  const form = document.getElementById("options");
  for (const name of [...OPTIONS, "mode"]) if (query.has(name)) form.elements[name].value = query.getAll(name).pop();
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const chosen = new URLSearchParams();
    for (const name of [...OPTIONS, "mode"]) {
      const value = form.elements[name].value.trim();
      if (value !== "") chosen.append(name, value);
    }
    location.search = chosen.toString();
  });

  // --- for tests and scripts ---
  const text = (frame, row) => {
    let line = "";
    for (let column = 0; column < frame.columns; ++column) {
      const character = frame.cells[2 * (row * MAX_COLUMNS + column)];
      line += character === 0 ? " " : String.fromCharCode(character);
    }
    return line;
  };
  window.talmorven = {
    frame() {
      if (!painted) return null;
      const rows = [...Array(ROWS).keys()];
      return {
        mode: painted.mode,
        columns: painted.columns,
        border: borderShown(painted),
        cursor: { ...painted.cursor },
        text: rows.map((row) => text(painted, row)),
        attributes: rows.map((row) => Array.from({ length: painted.columns }, (_, column) => painted.cells[2 * (row * MAX_COLUMNS + column) + 1])),
      };
    },
    // The bytes of the program's WebAssembly memory, as its last frame found them.
    memory: () => (painted ? painted.memory : 0),
    state: () => ({ phase, status, drawing: progress.drawing, ends_at: progress.endsAt }),
    cellBox(row, column) {
      const frame = painted;
      const box = page.canvas.getBoundingClientRect();
      const scale = box.width / WIDTH;
      const width = frame ? cellWidth(frame) : GLYPH_WIDTH;
      return {
        x: window.scrollX + box.left + (MARGIN + (column - 1) * width) * scale,
        y: window.scrollY + box.top + (MARGIN + (row - 1) * GLYPH_HEIGHT) * scale,
        width: width * scale,
        height: GLYPH_HEIGHT * scale,
      };
    },
    rate() {
      if (samples.length < 2) return 0;
      const [first, last] = [samples[0], samples[samples.length - 1]];
      return last[0] > first[0] ? Number(last[1] - first[1]) / ((last[0] - first[0]) / 1000) : 0;
    },
  };

  window.addEventListener("resize", fit);
  fit();
  watchRatio();
  start();
  requestAnimationFrame(refresh);
})();
