// The running page: every frame painted is a screen the program shows (the
// screen after the drawing state() reports, as --drawings prints it), the
// count goes up, the memory stays under 32 MiB. The main thread's longest
// task is measured and reported, not asserted.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness.js");

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { await browser.close(); });

const MEMORY_LIMIT = 32 * 1024 * 1024;

// A frame and the state that goes with it, read at one moment.
const sample = (tab) => tab.evaluate(() => ({ frame: window.talmorven.frame(), state: window.talmorven.state(),
                                              rate: window.talmorven.rate(), memory: window.talmorven.memory() }));

async function checkRunning(query, native) {
  const tab = await h.open(browser, query);
  try {
    let before = -1n;
    for (let i = 0; i < 4; ++i) {
      await new Promise((resolve) => setTimeout(resolve, 300));
      const { frame, state, memory } = await sample(tab);
      assert.equal(state.phase, "running");
      const drawing = BigInt(state.drawing);
      assert.ok(drawing > before, `the count goes up: ${drawing} after ${before}`);
      before = drawing;
      assert.equal(h.screenText(frame), h.native(...native, "--drawings", state.drawing), `frame at drawing ${drawing}`);
      assert.ok(memory > 0 && memory < MEMORY_LIMIT, `memory ${memory}`);
    }
    const { rate } = await sample(tab);
    assert.ok(rate > 0);
    console.log(`${query || "no options"}: ${(rate / 1e6).toFixed(2)} M drawings/s, ` +
                `longest main-thread task ${await h.longestTask(tab)} ms (0: none over 50 ms)`);
    assert.deepEqual(tab.errors, []);
  } finally {
    await tab.close();
  }
}

test("as fast as it goes, seed 0: each frame is the screen after its drawing", async () => {
  await checkRunning("", []);
});

test("at a rate, with a seed of its own", async () => {
  await checkRunning("?rate=2000&seed=-1234", ["--seed", "-1234"]);
});

test("the search for the screen after the last drawing there is keeps the page answering", async () => {
  const tab = await h.open(browser, "?seed=-32768&drawings=9223372036854775807");
  try {
    await h.until(tab, () => window.talmorven.state().phase === "ended", 120);
    console.log(`the longest search: longest main-thread task ${await h.longestTask(tab)} ms (0: none over 50 ms)`);
    assert.ok((await h.state(tab)).drawing === "9223372036854775807");
  } finally {
    await tab.close();
  }
});
