// What the screen looks like, read from screenshots at cellBox places: the
// classic colours, the border margin, the double width of 40 columns, the
// 80-column screen of a normal end, the greys of a launch in mode 2 and the
// monochrome display's two shades, the cursor, and sharp whole-number scaling.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness.js");

const BROWN = 0xaa5500, YELLOW = 0xffff55, LIGHT_CYAN = 0x55ffff, LIGHT_GREY = 0xaaaaaa, BLACK = 0;
// The greys of their luminance (0.299 R + 0.587 G + 0.114 B), as modes 0 and 2 show colours.
const GREY_BROWN = 0x656565, GREY_YELLOW = 0xececec, GREY_LIGHT_CYAN = 0xcccccc;

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { await browser.close(); });

// Every pixel of a cell, row by row, from a screenshot.
async function cellPixels(tab, row, column) {
  const box = await tab.evaluate((r, c) => window.talmorven.cellBox(r, c), row, column);
  const points = [];
  for (let y = 0; y < box.height; ++y) for (let x = 0; x < box.width; ++x) points.push([box.x + x + 0.5, box.y + y + 0.5]);
  const colours = await h.screenshotColours(tab, points);
  return { box, rows: Array.from({ length: box.height }, (_, y) => colours.slice(y * box.width, (y + 1) * box.width)) };
}
const coloursOf = (cell) => [...new Set(cell.rows.flat())].sort((a, b) => a - b).map(h.hex);
// The cell of the first character of `text` on the screen, 1-based.
const find = (frame, text) => {
  const row = frame.text.findIndex((line) => line.includes(text));
  return [row + 1, frame.text[row].indexOf(text) + 1];
};

async function ended(query) {
  const tab = await h.open(browser, query);
  await h.until(tab, () => window.talmorven.state().phase === "ended", 60);
  return tab;
}

test("mode 3: brown, the headings' yellow, the border margin, 40 columns twice as wide", async () => {
  const tab = await ended("?drawings=1000");
  const frame = await h.frame(tab);
  assert.equal(frame.columns, 40);
  assert.equal(frame.border, 11);
  const title = await cellPixels(tab, ...find(frame, "TALMORVEN"));
  assert.deepEqual(coloursOf(title), [BROWN, YELLOW].map(h.hex));
  assert.deepEqual(coloursOf(await cellPixels(tab, 1, 1)), [h.hex(BROWN)]);
  // Twice as wide: 16 pixels, each column of the glyph drawn twice.
  assert.equal(title.box.width, 16);
  for (const line of title.rows) for (let x = 0; x < 16; x += 2) assert.equal(line[x], line[x + 1]);
  assert.ok(title.rows.some((line) => line.includes(YELLOW)));
  const corner = await tab.evaluate(() => window.talmorven.cellBox(1, 1));
  const last = await tab.evaluate(() => window.talmorven.cellBox(25, 40));
  const margin = await h.screenshotColours(tab, [[corner.x - 8, corner.y - 8], [last.x + last.width + 8, last.y + last.height + 8],
                                                 [corner.x - 2, corner.y + 100]]);
  assert.deepEqual(margin.map(h.hex), [LIGHT_CYAN, LIGHT_CYAN, LIGHT_CYAN].map(h.hex));
  await tab.close();
});

test("a normal end from mode 3: the 80-column screen brown on brown, the border back, the cursor at 2,1", async () => {
  // The numbers of seed 0's drawing 300 end the run there; a key typed at once ends the final wait.
  const drawn = JSON.parse(h.native("--json", "--drawings", "300")).drawn.slice().sort((a, b) => a - b);
  const tab = await h.open(browser, `?numbers=${drawn.join(",")}`);
  await tab.focus("#screen");
  await tab.keyboard.press("Space");
  await h.until(tab, () => window.talmorven.state().phase === "ended");
  const frame = await h.frame(tab);
  assert.equal(frame.columns, 80);
  assert.deepEqual(frame.cursor, { row: 2, column: 1, visible: true, top: 6, bottom: 7 });
  assert.ok(frame.attributes.every((row) => row.every((a) => a === 0x66)));
  assert.deepEqual(coloursOf(await cellPixels(tab, 25, 80)), [h.hex(BROWN)]);
  const box = await tab.evaluate(() => window.talmorven.cellBox(1, 80));
  assert.equal(box.width, 8);
  const [margin] = await h.screenshotColours(tab, [[box.x + box.width + 8, box.y]]);
  assert.equal(h.hex(margin), h.hex(LIGHT_CYAN));
  // The cursor is drawn in its cell's foreground, brown here: it cannot be seen, as on the PC.
  await tab.close();
});

// Whether the cursor is seen lit in a cell within a second of screenshots: its
// glyph rows from `top` on in `colour`, and none above.
async function cursorSeen(tab, row, column, top, colour) {
  for (let i = 0; i < 10; ++i) {
    const cell = await cellPixels(tab, row, column);
    const lit = cell.rows.slice(top).every((line) => line.every((c) => c === colour));
    if (lit && cell.rows.slice(0, top).every((line) => !line.includes(colour))) return true;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return false;
}

test("F1 from mode 3: light grey on black, a black border, the cursor's scan lines 6 to 7 at 1,1", async () => {
  const tab = await h.open(browser, "");
  await h.until(tab, () => BigInt(window.talmorven.state().drawing) > 0n);
  await tab.focus("#screen");
  await tab.keyboard.press("F1");
  await h.until(tab, () => window.talmorven.state().phase === "ended");
  const frame = await h.frame(tab);
  assert.equal(frame.columns, 80);
  assert.equal(frame.border, 0);
  assert.deepEqual(frame.cursor, { row: 1, column: 1, visible: true, top: 6, bottom: 7 });
  assert.ok(await cursorSeen(tab, 1, 1, 12, LIGHT_GREY), "the cursor's scan lines, glyph rows 12 to 15, lit");
  const corner = await tab.evaluate(() => window.talmorven.cellBox(1, 1));
  const [margin] = await h.screenshotColours(tab, [[corner.x - 8, corner.y - 8]]);
  assert.equal(h.hex(margin), h.hex(BLACK));
  await tab.close();
});

test("a launch in mode 2 runs in mode 0, in the greys of the colours", async () => {
  const tab = await ended("?mode=2&drawings=1000");
  const frame = await h.frame(tab);
  assert.equal(frame.mode, 0);
  assert.equal(frame.columns, 40);
  assert.deepEqual(coloursOf(await cellPixels(tab, ...find(frame, "TALMORVEN"))), [GREY_BROWN, GREY_YELLOW].map(h.hex));
  const corner = await tab.evaluate(() => window.talmorven.cellBox(1, 1));
  const [margin] = await h.screenshotColours(tab, [[corner.x - 8, corner.y - 8]]);
  assert.equal(h.hex(margin), h.hex(GREY_LIGHT_CYAN));
  await tab.close();
});

test("F1 in mode 7: the screen stays, the cursor on a row down with scan lines 11 to 12", async () => {
  const tab = await h.open(browser, "?mode=7");
  await h.until(tab, () => BigInt(window.talmorven.state().drawing) > 0n);
  await tab.focus("#screen");
  await tab.keyboard.press("F1");
  await h.until(tab, () => window.talmorven.state().phase === "ended");
  const frame = await h.frame(tab);
  assert.equal(frame.mode, 7);
  assert.ok(frame.text[1].includes("TALMORVEN ZORINDALE"), "the simulator's screen stays");
  assert.equal(frame.cursor.visible, true);
  assert.deepEqual([frame.cursor.top, frame.cursor.bottom], [11, 12]);
  await tab.close();
});

test("from mode 1: a normal end clears 40 columns in the default colours; F1 leaves the screen", async () => {
  const drawn = JSON.parse(h.native("--json", "--drawings", "300")).drawn.slice().sort((a, b) => a - b);
  let tab = await h.open(browser, `?mode=1&numbers=${drawn.join(",")}`);
  await h.until(tab, () => window.talmorven.state().phase === "final wait");
  await tab.keyboard.press("Enter");
  await h.until(tab, () => window.talmorven.state().phase === "ended");
  let frame = await h.frame(tab);
  assert.deepEqual([frame.mode, frame.columns, frame.border], [1, 40, 0]);
  assert.deepEqual(frame.cursor, { row: 1, column: 1, visible: true, top: 6, bottom: 7 });
  assert.ok(frame.text.every((line) => line.trim() === "") && frame.attributes.every((row) => row.every((a) => a === 7)));
  await tab.close();
  tab = await h.open(browser, "?mode=1");
  await h.until(tab, () => BigInt(window.talmorven.state().drawing) > 0n);
  const before = await h.frame(tab);
  assert.equal(before.cursor.visible, false, "no width switch shows the cursor");
  await tab.keyboard.press("F1");
  await h.until(tab, () => window.talmorven.state().phase === "ended");
  frame = await h.frame(tab);
  assert.ok(frame.text[1].includes("TALMORVEN ZORINDALE"));
  assert.equal(frame.cursor.visible, true);
  assert.equal(frame.mode, 1);
  await tab.close();
});

test("mode 7: black and the two shades only, the layout in 80 columns, 6E bright", async () => {
  const tab = await ended("?mode=7&drawings=1000");
  const frame = await h.frame(tab);
  assert.equal(frame.mode, 7);
  assert.equal(frame.columns, 80);
  assert.equal(frame.border, 0);
  const title = await cellPixels(tab, ...find(frame, "TALMORVEN"));
  assert.deepEqual(coloursOf(title), [BLACK, 0xffffff].map(h.hex));
  const first = await tab.evaluate(() => window.talmorven.cellBox(1, 1));
  const last = await tab.evaluate(() => window.talmorven.cellBox(25, 80));
  const points = [];
  for (let y = first.y - 8; y < last.y + last.height + 8; y += 3) {
    for (let x = first.x - 8; x < last.x + last.width + 8; x += 3) points.push([x, y]);
  }
  const seen = new Set((await h.screenshotColours(tab, points)).map(h.hex));
  assert.deepEqual([...seen].sort(), [BLACK, LIGHT_GREY, 0xffffff].map(h.hex).sort());
  await tab.close();
});

test("whole multiples of device pixels at a ratio of 1.5, and scaled down where one does not fit", async () => {
  for (const [viewport, multiple] of [[{ width: 1400, height: 1000, deviceScaleFactor: 1.5 }, 3],
                                      [{ width: 1100, height: 800, deviceScaleFactor: 1.25 }, 2],
                                      [{ width: 400, height: 300, deviceScaleFactor: 1 }, 0]]) {
    const tab = await h.open(browser, "?drawings=5", viewport);
    const box = await tab.evaluate(() => document.getElementById("screen").getBoundingClientRect().toJSON());
    const devicePixels = box.width * viewport.deviceScaleFactor;
    if (multiple > 0) assert.equal(Math.round(devicePixels), 672 * multiple, JSON.stringify(viewport));
    else assert.ok(box.width <= viewport.width && box.width > 0, "scaled down to fit");
    await tab.close();
  }
});
