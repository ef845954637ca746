// The keys: F1 (alone or with Shift, Ctrl or Alt) ends the run with the
// browser's own action prevented, Escape then 1 does too; a key ends the
// final wait, one typed during the run at once; Ctrl+C is a break request;
// modifiers alone and keys typed into the form never reach the program.
"use strict";

const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness.js");

let browser;
let endsSoon;  // numbers chosen now: the run ends at one of seed 0's early drawings
let endsLater;
before(async () => {
  browser = await h.launch();
  const numbersOf = (n) => JSON.parse(h.native("--json", "--drawings", String(n))).drawn.slice().sort((a, b) => a - b).join(",");
  endsSoon = numbersOf(300);
  endsLater = numbersOf(2500000);  // within the first cycle, so no earlier drawing has the same numbers
});
after(async () => { await browser.close(); });

async function running(query = "") {
  const tab = await h.open(browser, query);
  await h.until(tab, () => BigInt(window.talmorven.state().drawing) > 0n);
  assert.equal(await tab.evaluate(() => document.activeElement.id), "screen", "the screen has the keys from the start");
  // Whether the page prevented the browser's own action for the last key that reached the window.
  await tab.evaluate(() => window.addEventListener("keydown", (event) => { window.lastPrevented = event.defaultPrevented; }));
  return tab;
}
const endLine = (tab) => tab.evaluate(() => document.getElementById("ended").textContent);
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

test("F1, also with Shift, Ctrl or Alt, ends the run with status 0, the browser's F1 prevented", async () => {
  for (const modifier of [null, "Shift", "Control", "Alt"]) {
    const tab = await running();
    if (modifier) await tab.keyboard.down(modifier);
    await tab.keyboard.press("F1");
    if (modifier) await tab.keyboard.up(modifier);
    await h.until(tab, () => window.talmorven.state().phase === "ended", 5);
    assert.deepEqual(await tab.evaluate(() => [window.talmorven.state().status, window.lastPrevented]), [0, true]);
    assert.match(await endLine(tab), /F1 ended the run.*status 0/);
    await tab.close();
  }
});

test("F1 pressed as the page opens, before the program has started, still ends the run", async () => {
  const tab = await browser.newPage();
  await tab.goto(h.address(""));
  await tab.keyboard.press("F1");
  await h.until(tab, () => window.talmorven.state().phase === "ended", 10);
  assert.match(await endLine(tab), /F1 ended the run/);
  await tab.close();
});

test("Escape then 1 ends the run as F1 does", async () => {
  const tab = await running();
  await tab.keyboard.press("Escape");
  await tab.keyboard.press("1");
  await h.until(tab, () => window.talmorven.state().phase === "ended", 5);
  assert.match(await endLine(tab), /F1 ended the run/);
  await tab.close();
});

test("a key ends the final wait; modifiers alone and keys typed into the form do not", async () => {
  const tab = await running(`?numbers=${endsSoon}`);
  await h.until(tab, () => window.talmorven.state().phase === "final wait");
  const state = await h.state(tab);
  assert.equal(state.ends_at, JSON.parse(h.native("--json", "--drawings", "1", "--numbers", endsSoon)).ends_at.toString());
  for (const modifier of ["Shift", "Control", "Alt", "CapsLock"]) await tab.keyboard.press(modifier);
  await tab.focus("input[name=seed]");
  await tab.keyboard.press("a");
  await tab.keyboard.press("F1");
  await pause(300);
  assert.equal((await h.state(tab)).phase, "final wait");
  await tab.click("#screen");  // a click gives the screen the keys again
  await tab.keyboard.press("a");
  await h.until(tab, () => window.talmorven.state().phase === "ended", 5);
  assert.match(await endLine(tab), /came to its end after drawing \d+.*status 0/);
  await tab.close();
});

test("a key typed during the run ends the final wait at once", async () => {
  const end = JSON.parse(h.native("--json", "--drawings", "1", "--numbers", endsLater)).ends_at;
  assert.ok(end > 1000000, "the run goes on long enough to type during it");
  const tab = await running(`?numbers=${endsLater}`);
  await tab.keyboard.press("x");
  assert.equal((await h.state(tab)).phase, "running");
  await h.until(tab, () => window.talmorven.state().phase === "ended", 30);
  assert.match(await endLine(tab), /came to its end/);
  await tab.close();
});

test("Ctrl+C is a break request: it ends the final wait as a key", async () => {
  const tab = await running(`?numbers=${endsSoon}`);
  await h.until(tab, () => window.talmorven.state().phase === "final wait");
  await tab.keyboard.down("Control");
  await tab.keyboard.press("c");
  await tab.keyboard.up("Control");
  await h.until(tab, () => window.talmorven.state().phase === "ended", 5);
  assert.match(await endLine(tab), /came to its end/);
  await tab.close();
});

test("the on-screen buttons: F1 ends the run, Key ends the final wait", async () => {
  let tab = await running();
  await tab.click("#press-f1");
  await h.until(tab, () => window.talmorven.state().phase === "ended", 5);
  assert.match(await endLine(tab), /F1 ended the run/);
  await tab.close();
  tab = await running(`?numbers=${endsSoon}`);
  await h.until(tab, () => window.talmorven.state().phase === "final wait");
  await tab.click("#press-key");
  await h.until(tab, () => window.talmorven.state().phase === "ended", 5);
  assert.match(await endLine(tab), /came to its end/);
  // A new run with the same options.
  await tab.click("#again");
  await h.until(tab, () => window.talmorven.state().phase === "final wait");
  await tab.close();
});
