// The last step of the web build, run by web/CMakeLists.txt once the page,
// its code, data and icons are in the output folder:
//
//   node web/pack.js OUT VERSION
//
// - writes OUT/sw.js, the offline worker (web/service-worker.js) with this
//   build's version (the game's version and a hash of every file it keeps)
//   and its list of files, so a changed build is a changed worker;
// - puts a gzip (.gz) and a brotli (.br) copy beside each file that
//   compresses, for servers that send them to browsers that take them
//   (scripts/web.sh serve does). A copy that would not be smaller is left
//   out, and stale copies of earlier builds are removed.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const [out, gameVersion] = process.argv.slice(2);
if (!out || !gameVersion) {
  console.error('usage: node web/pack.js OUT VERSION');
  process.exit(2);
}

// What the worker keeps: everything the page loads, and its icons.
const kept = ['index.html', 'index.js', 'index.wasm', 'index.data', 'sounds.data', 'manifest.webmanifest',
  'icon.svg', 'icon-192.png', 'icon-512.png'];
// What is worth compressing (PNGs already are).
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.webmanifest', '.svg']);

const hash = crypto.createHash('sha256');
for (const name of kept) {
  const file = path.join(out, name);
  if (!fs.existsSync(file)) {
    console.error('web/pack.js: ' + file + ' is missing');
    process.exit(1);
  }
  hash.update(name + '\0');
  hash.update(fs.readFileSync(file));
}
const version = gameVersion + '-' + hash.digest('hex').slice(0, 12);

const template = fs.readFileSync(path.join(__dirname, 'service-worker.js'), 'utf8');
const worker = template.replace("'@VERSION@'", JSON.stringify(version)).replace('@FILES@', JSON.stringify(kept));
fs.writeFileSync(path.join(out, 'sw.js'), worker);

function precompress(name) {
  const file = path.join(out, name);
  const bytes = fs.readFileSync(file);
  const copies = {
    '.gz': () => zlib.gzipSync(bytes, { level: 9 }),
    '.br': () => zlib.brotliCompressSync(bytes, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      [zlib.constants.BROTLI_PARAM_MODE]: name.endsWith('.wasm') || name.endsWith('.data')
        ? zlib.constants.BROTLI_MODE_GENERIC : zlib.constants.BROTLI_MODE_TEXT,
    } }),
  };
  const sizes = { raw: bytes.length };
  for (const [suffix, make] of Object.entries(copies)) {
    const copy = file + suffix;
    fs.rmSync(copy, { force: true });
    if (!compressible.has(path.extname(name))) continue;
    const packed = make();
    if (packed.length >= bytes.length) continue;
    fs.writeFileSync(copy, packed);
    sizes[suffix.slice(1)] = packed.length;
  }
  return sizes;
}

const report = {};
for (const name of kept.concat(['sw.js'])) report[name] = precompress(name);
console.log('web: offline version ' + version + '; ' +
  Object.entries(report).map(([n, s]) => n + ' ' + s.raw + (s.br ? ' (br ' + s.br + ')' : '')).join(', '));
