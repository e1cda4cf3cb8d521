// Serves a folder on 127.0.0.1 as any static server would, with no headers
// of frakt's own: `node serve.js DIR [PORT]` (0 or none: a free port). Prints
// the page's address on the first line of its output. Also used as a module
// by the browser test, which reads what was fetched from `server.fetched`.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
};

function serve(dir, port) {
  const root = path.resolve(dir);
  const fetched = [];  // {path, file} of each answered request
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      res.writeHead(400, {'Content-Type': 'text/plain'}).end('bad address\n');
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(root, '.' + name);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
        return;
      }
      fetched.push({path: req.url, file});
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      res.end(data);
    });
  });
  server.fetched = fetched;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port || 0, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const dir = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 0);
  serve(dir, port).then((server) => {
    console.log(`http://127.0.0.1:${server.address().port}/`);
  }, (err) => {
    console.error(`serve: ${err.message}`);
    process.exit(1);
  });
}
