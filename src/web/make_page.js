// Makes the self-contained page: the template with its style, its script,
// the worker (emscripten's module, its WebAssembly inside, then worker.js),
// the PC's colours and the font's glyphs. Used at build time only.
// The licences (LICENSE, the font's included) go at its top, as its own text.
//   node make_page.js MODULE.js FONT.pcf.gz PALETTE.h LICENSE OUT.html
"use strict";

const fs = require("fs");
const path = require("path");
const { glyphsFromPcf } = require("./font_from_pcf.js");

const [moduleFile, fontFile, paletteFile, licenceFile, outFile] = process.argv.slice(2);
const here = __dirname;
const read = (name) => fs.readFileSync(path.join(here, name), "utf8");

// The 16 colours as the C++ table has them, so that the page and the terminal cannot differ.
const palette = [...fs.readFileSync(paletteFile, "utf8").matchAll(/0x[0-9A-Fa-f]{6}\b/g)].map((m) => Number(m[0]));
if (palette.length !== 16) throw new Error(`${paletteFile}: ${palette.length} colours, not 16`);

const worker = fs.readFileSync(moduleFile, "utf8") + "\n" + read("worker.js");
const script = read("page.js")
  .replace("/*@PALETTE@*/[]", JSON.stringify(palette))
  .replace("/*@GLYPHS@*/", glyphsFromPcf(fs.readFileSync(fontFile)).toString("base64"));
for (const [name, text] of [["worker", worker], ["page script", script]]) {
  if (/<\/script/i.test(text)) throw new Error(`the ${name} holds </script and cannot go inside the page`);
}
const licence = fs.readFileSync(licenceFile, "utf8");
if (licence.includes("-->")) throw new Error(`${licenceFile} holds --> and cannot go in a comment`);
const page = read("page.html")
  .replace("<!--@LICENCE@-->", () => `<!--\n${licence}-->`)
  .replace("/*@STYLE@*/", () => read("page.css"))
  .replace("/*@WORKER@*/", () => worker)
  .replace("/*@PAGE@*/", () => script);
fs.writeFileSync(outFile, page);
