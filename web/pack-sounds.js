// The page's sounds come in a file of their own, after the menu's first
// frame is on its way: they are a good part of the data, and nothing on the
// first screen plays. Run by web/CMakeLists.txt on the staged game data:
//
//   node web/pack-sounds.js SOUNDS OUT/sounds.data
//
// moves every .ogg file out of the staged SOUNDS folder (its manifest,
// sounds.json, stays with the rest of the data) into one file:
//
//   "SKYSND1\n", a 4-byte little-endian length, that many bytes of JSON
//   ({"files": [{"name": "tap_1.ogg", "size": 3774}, ...]}), then the files'
//   bytes one after another in that order.
//
// web/pre.js reads it back into the same folder of the page's files.
'use strict';

const fs = require('fs');
const path = require('path');

const [folder, out] = process.argv.slice(2);
if (!folder || !out) {
  console.error('usage: node web/pack-sounds.js SOUNDS OUT/sounds.data');
  process.exit(2);
}

const names = fs.readdirSync(folder).filter((name) => name.endsWith('.ogg')).sort();
if (names.length === 0) {
  console.error('web/pack-sounds.js: no .ogg files in ' + folder);
  process.exit(1);
}
const bodies = names.map((name) => fs.readFileSync(path.join(folder, name)));
const header = Buffer.from(JSON.stringify({ files: names.map((name, i) => ({ name, size: bodies[i].length })) }));
const length = Buffer.alloc(4);
length.writeUInt32LE(header.length);
fs.mkdirSync(path.dirname(out), { recursive: true });
fs.writeFileSync(out, Buffer.concat([Buffer.from('SKYSND1\n'), length, header, ...bodies]));
for (const name of names) fs.rmSync(path.join(folder, name));
