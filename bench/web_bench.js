// The web page in headless Chromium, for the benchmark's report: drawings a
// second with no rate (best of three runs of two seconds), the main thread's
// longest task while the program runs and while the longest search for a
// screen after N runs, the time from F1 to "ended", the page's size and its
// WebAssembly memory. Prints one line of JSON.
//   node bench/web_bench.js build/web/talmorven.html
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const puppeteer = require(path.join(__dirname, "..", "tests", "e2e", "web", "node_modules", "puppeteer-core"));

const RUNS = 3;
const WINDOW_MS = 2000;
const WARM_UP_MS = 500;

// Chromium as found on PATH, unless TALMORVEN_CHROMIUM names one.
const chromium = () => process.env.TALMORVEN_CHROMIUM ||
  process.env.PATH.split(path.delimiter).map((dir) => path.join(dir, "chromium")).find((file) => fs.existsSync(file)) ||
  "chromium";

const page = path.resolve(process.argv[2] || path.join(__dirname, "..", "build", "web", "talmorven.html"));
const address = (query) => pathToFileURL(page).href + query;

// In the page, from its first moment: the longest gap between two turns of
// a message loop on the main thread, which no task can hide in, and the
// longest task the browser itself reports (over 50 ms only).
function watchMainThread() {
  window.mainThread = { longestGap: 0, longestTask: 0 };
  const channel = new MessageChannel();
  let last = performance.now();
  channel.port1.onmessage = () => {
    const now = performance.now();
    window.mainThread.longestGap = Math.max(window.mainThread.longestGap, now - last);
    last = now;
    setTimeout(() => channel.port2.postMessage(0), 0);
  };
  channel.port2.postMessage(0);
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.mainThread.longestTask = Math.max(window.mainThread.longestTask, entry.duration);
  }).observe({ type: "longtask", buffered: true });
}

async function open(browser, query) {
  const tab = await browser.newPage();
  await tab.evaluateOnNewDocument(watchMainThread);
  await tab.goto(address(query));
  await tab.waitForFunction(() => window.talmorven.frame() !== null, { timeout: 60000, polling: 10 });
  return tab;
}
const drawingNow = (tab) => tab.evaluate(() => [performance.now(), window.talmorven.state().drawing]);

async function measureRun(browser) {
  const tab = await open(browser, "");
  await new Promise((resolve) => setTimeout(resolve, WARM_UP_MS));
  const [t0, d0] = await drawingNow(tab);
  await tab.evaluate(() => { window.mainThread.longestGap = 0; });
  await new Promise((resolve) => setTimeout(resolve, WINDOW_MS));
  const [t1, d1] = await drawingNow(tab);
  const rate = Number(BigInt(d1) - BigInt(d0)) / ((t1 - t0) / 1000);
  const mainThread = await tab.evaluate(() => window.mainThread);
  const memory = await tab.evaluate(() => window.talmorven.memory());
  // F1 to "ended": from the key-down the page sees to the state that says so.
  await tab.focus("#screen");
  const ended = tab.evaluate(() => new Promise((resolve) => {
    let pressed = null;
    window.addEventListener("keydown", () => { pressed = performance.now(); }, { capture: true, once: true });
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      if (pressed !== null && window.talmorven.state().phase === "ended") resolve(performance.now() - pressed);
      else channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
  }));
  await tab.keyboard.press("F1");
  const f1ToEnded = await ended;
  await tab.close();
  return { rate, mainThread, memory, f1ToEnded };
}

async function measureSearch(browser) {
  const started = Date.now();
  const tab = await open(browser, "?seed=-32768&drawings=9223372036854775807");
  await tab.waitForFunction(() => window.talmorven.state().phase === "ended", { timeout: 120000, polling: 50 });
  const result = { seconds: (Date.now() - started) / 1000, mainThread: await tab.evaluate(() => window.mainThread) };
  await tab.close();
  return result;
}

(async () => {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium(), headless: true, args });
  try {
    const runs = [];
    for (let i = 0; i < RUNS; ++i) runs.push(await measureRun(browser));
    const search = await measureSearch(browser);
    const worst = (pick) => Math.max(...runs.map(pick));
    console.log(JSON.stringify({
      drawings_per_second: Math.max(...runs.map((run) => run.rate)),
      longest_gap_ms: worst((run) => run.mainThread.longestGap),
      longest_task_ms: worst((run) => run.mainThread.longestTask),
      f1_to_ended_ms: worst((run) => run.f1ToEnded),
      memory_bytes: worst((run) => run.memory),
      search_longest_gap_ms: search.mainThread.longestGap,
      search_seconds: search.seconds,
      page_bytes: fs.statSync(page).size,
    }));
  } finally {
    await browser.close();
  }
})();
