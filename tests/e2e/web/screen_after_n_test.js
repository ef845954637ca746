// The screen after drawing N in the page (?drawings=N) is the native
// program's --drawings N, with --json's drawing and ends_at, around the
// cycle's start and end, past the count's limit and past 2^53.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness.js");

const CYCLE_START = 9;           // seed 0 repeats from its ninth drawing on,
const CYCLE_LENGTH = 2650079;    // with this period
const COUNT_LIMIT = 16777216;    // where the shown count stops

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { await browser.close(); });

// The drawing and ends_at of --json, as decimal strings: JSON.parse would round past 2^53.
const jsonFigures = (args) => {
  const line = h.native("--json", ...args);
  return { drawing: line.match(/"drawing":(\d+)/)[1], ends_at: line.match(/"ends_at":(\d+|null)/)[1] };
};

async function checkScreenAfter(args) {
  const query = "?" + new URLSearchParams(args.reduce((pairs, v, i) => (i % 2 ? pairs : [...pairs, [args[i].slice(2), args[i + 1]]]), [])).toString();
  const tab = await h.open(browser, query);
  try {
    await h.until(tab, () => window.talmorven.state().phase === "ended", 60);
    const [frame, state] = [await h.frame(tab), await h.state(tab)];
    assert.equal(h.screenText(frame), h.native(...args), `the screen of ${query}`);
    const figures = jsonFigures(args);
    assert.equal(state.drawing, figures.drawing, `state().drawing of ${query}`);
    assert.equal(state.ends_at ?? "null", figures.ends_at, `state().ends_at of ${query}`);
    assert.equal(state.status, 0);
    assert.deepEqual(tab.errors, []);
    return { frame, state };
  } finally {
    await tab.close();
  }
}

test("seed 0 around the cycle's start and end, at the count's limit and past 2^53", async () => {
  const around = [1, CYCLE_START - 1, CYCLE_START, CYCLE_START + CYCLE_LENGTH - 1, CYCLE_START + CYCLE_LENGTH,
                  COUNT_LIMIT, COUNT_LIMIT + 1, "9007199254740993", "9223372036854775807"];
  for (const n of around) await checkScreenAfter(["--drawings", String(n)]);
});

test("the attributes are the program's: the heading yellow on brown, the exit bar on cyan", async () => {
  const { frame } = await checkScreenAfter(["--drawings", "1000"]);
  assert.equal(frame.columns, 40);
  const title = frame.text[1].indexOf("TALMORVEN");
  assert.ok(title > 0);
  assert.equal(frame.attributes[1][title], 0x6e);
  const barRow = frame.text.findIndex((line) => line.includes("PRESS  F1  TO EXIT"));
  assert.ok(barRow > 0);
  assert.equal(frame.attributes[barRow][frame.text[barRow].indexOf("PRESS")] >> 4, 3, "the exit bar's background");
  // Everything on the 40 columns is on brown but the exit bar.
  for (let row = 0; row < 24; ++row) {
    if (row === barRow) continue;
    for (const attribute of frame.attributes[row]) assert.equal((attribute >> 4) & 7, 6, `row ${row + 1}`);
  }
});

test("a seed and numbers chosen now: the run's own end, THE END on the screen", async () => {
  // The numbers of a drawing of seed 0 make that drawing (or an earlier one) hit all six.
  const drawn = JSON.parse(h.native("--json", "--drawings", "5000")).drawn.slice().sort((a, b) => a - b);
  const game = ["--seed", "0", "--numbers", drawn.join(",")];
  const end = Number(jsonFigures([...game, "--drawings", "1"]).ends_at);
  assert.ok(end >= 1 && end <= 5000);
  for (const n of [end - 1, end, end + 1000].filter((k) => k >= 1)) {
    const { frame } = await checkScreenAfter([...game, "--drawings", String(n)]);
    assert.equal(frame.text.join("\n").includes("THE END"), n >= end);
  }
  const seed = String((Date.now() % 65536) - 32768);
  await checkScreenAfter(["--seed", seed, "--drawings", "123456"]);
});
