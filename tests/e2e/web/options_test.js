// The address's options: seed, numbers, rate and drawings parsed as the
// command line parses them, with the same errors (the first line, on the
// page); mode read by the page; repeated keys as repeated options; every
// other key ignored; the form writes them into the address.
"use strict";

const { spawnSync } = require("node:child_process");
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness.js");

let browser;
before(async () => { browser = await h.launch(); });
after(async () => { await browser.close(); });

// The first line the native program writes on standard error for `args`.
const nativeError = (...args) => {
  const run = spawnSync(process.env.TALMORVEN_NATIVE, args, { encoding: "utf8" });
  assert.equal(run.status, 2, `the native program refuses ${args.join(" ")}`);
  return run.stderr.split("\n")[0];
};
// The command line a query stands for.
const argsOf = (query) => [...new URLSearchParams(query)].flatMap(([key, value]) => [`--${key}`, value]);

test("every error of the four options shows its first line, as the command line's", async () => {
  const queries = ["seed=40000", "seed=abc", "seed=", "numbers=1,2,3", "numbers=1,1,2,3,4,5", "numbers=1,2,,3,4,5",
                   "numbers=0,2,3,4,5,6", "rate=0", "rate=abc", "rate=1000000001", "drawings=0", "drawings=-5",
                   "drawings=9223372036854775808", "drawings=5&rate=10", "seed=%1B%5B2J"];
  for (const query of queries) {
    const tab = await h.open(browser, `?${query}`);
    const shown = await tab.evaluate(() => {
      const problem = document.getElementById("problem");
      return { text: problem.textContent, seen: problem.getBoundingClientRect().height > 0, state: window.talmorven.state() };
    });
    assert.equal(shown.text, nativeError(...argsOf(query)), query);
    assert.ok(shown.seen, `${query}: the line is on the page`);
    assert.equal(shown.state.phase, "error");
    assert.doesNotMatch(shown.text, /--help/);
    await tab.close();
  }
});

test("a bad mode shows its own line; a good one is taken", async () => {
  for (const [value, shown] of [["8", "8"], ["x", "x"], ["", ""], ["-1", "-1"], ["%1B", "\\x1b"]]) {
    const tab = await h.open(browser, `?mode=${value}`);
    const text = await tab.evaluate(() => document.getElementById("problem").textContent);
    assert.equal(text, `talmorven: invalid display mode '${shown}' (a whole number from 0 to 7)`);
    await tab.close();
  }
  const tab = await h.open(browser, "?mode=1&drawings=3");
  await h.until(tab, () => window.talmorven.state().phase === "ended");
  assert.equal((await h.frame(tab)).mode, 1);
  await tab.close();
});

test("a repeated key is a repeated option; other keys are ignored", async () => {
  for (const [query, same] of [["seed=1&seed=2&drawings=10", null],
                               ["drawings=10&see=5&json=1&help=1&version=1&Seed=3&draw=4", "drawings=10"]]) {
    const tab = await h.open(browser, `?${query}`);
    await h.until(tab, () => window.talmorven.state().phase === "ended");
    assert.equal(h.screenText(await h.frame(tab)), h.native(...argsOf(same ?? query)), query);
    await tab.close();
  }
});

test("the form writes the options into the address and starts a run", async () => {
  const tab = await h.open(browser, "");
  await tab.type("input[name=seed]", "5");
  await tab.type("input[name=drawings]", "77");
  await Promise.all([tab.waitForNavigation(), tab.click("#options button[type=submit]")]);
  assert.equal(new URL(tab.url()).search, "?seed=5&drawings=77");
  await h.until(tab, () => window.talmorven.frame() !== null && window.talmorven.state().phase === "ended");
  assert.equal(h.screenText(await h.frame(tab)), h.native("--seed", "5", "--drawings", "77"));
  await tab.close();
});
