// What the page's tests share: Chromium, headless, driven by puppeteer-core;
// the page opened from disk with a query; the native program it is compared
// with; waiting for the page to reach a state.
"use strict";

const { execFileSync } = require("node:child_process");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const puppeteer = require("puppeteer-core");

const PAGE = process.env.TALMORVEN_PAGE;
const NATIVE = process.env.TALMORVEN_NATIVE;
const CHROMIUM = process.env.TALMORVEN_CHROMIUM || "chromium";
if (!PAGE || !NATIVE) throw new Error("run by ctest, which sets TALMORVEN_PAGE and TALMORVEN_NATIVE");

// The page as a file:// address: no server, as a user opens it.
const address = (query = "") => pathToFileURL(path.resolve(PAGE)).href + query;

async function launch() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--hide-scrollbars"];
  // Chromium will not start as root without it; users are not root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args,
                            defaultViewport: { width: 900, height: 700, deviceScaleFactor: 1 } });
}

// A new tab on the page with `query`, once it has painted its first frame
// or shown why not; errors in the page fail the test.
async function open(browser, query = "", viewport) {
  const tab = await browser.newPage();
  if (viewport) await tab.setViewport(viewport);
  const errors = [];
  tab.on("pageerror", (error) => errors.push(error.message));
  tab.errors = errors;
  // The main thread's tasks over 50 ms, from the page's first moment on.
  await tab.evaluateOnNewDocument(() => {
    window.longestTask = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longestTask = Math.max(window.longestTask, entry.duration);
    }).observe({ type: "longtask", buffered: true });
  });
  await tab.goto(address(query));
  await until(tab, () => window.talmorven.frame() !== null || window.talmorven.state().phase === "error");
  return tab;
}

// Waits until `predicate` holds in the page; fails after `seconds`.
async function until(tab, predicate, seconds = 30, ...args) {
  await tab.waitForFunction(predicate, { timeout: seconds * 1000, polling: 10 }, ...args);
}

// The longest task the page's main thread ran, in ms; 0 if none passed 50 ms.
const longestTask = (tab) => tab.evaluate(() => window.longestTask);
const state = (tab) => tab.evaluate(() => window.talmorven.state());
const frame = (tab) => tab.evaluate(() => window.talmorven.frame());

// What the native program prints for `args`.
const native = (...args) => execFileSync(NATIVE, args, { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
const nativeJson = (...args) => JSON.parse(native("--json", ...args));

// A frame's text as --drawings prints it: trailing blanks trimmed, a line a row.
const screenText = (f) => f.text.map((line) => line.replace(/ +$/, "")).join("\n") + "\n";

// The colours of a screenshot taken now at CSS positions [x, y] of the page.
// The PNG is decoded by the browser itself (in a page of its own, which keeps
// the page under test as it was): no image library is needed.
async function screenshotColours(tab, points) {
  const png = await tab.screenshot({ type: "png", encoding: "base64" });
  const reader = await tab.browser().newPage();
  try {
    return await reader.evaluate(async (data, at) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement("canvas");
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      return at.map(([x, y]) => {
        const d = context.getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
        return (d[0] << 16) | (d[1] << 8) | d[2];
      });
    }, png, points);
  } finally {
    await reader.close();
  }
}

const hex = (rgb) => rgb.toString(16).padStart(6, "0");

module.exports = { longestTask, launch, open, until, state, frame, native, nativeJson, screenText, screenshotColours, hex, address };
