// The file list of drive C: (the panel "Files on C:"): every file and folder
// under the name DOS shows, with its size; a file downloads as it is, a
// picture also as PNG (the same kind of file frakt-png writes), and is
// deleted after one question. An upload copies a file into C: and says the
// DOS name the load dialog will list it under.
(function () {
  'use strict';
  var page = window.frakt;
  var panel = document.getElementById('files');
  var tbody = document.querySelector('#filetable tbody');
  var noFiles = document.getElementById('nofiles');
  var keepLine = document.getElementById('keepline');
  var upload = document.getElementById('upload');
  var READ_MAX = 64 * 1024 * 1024;

  function call() { return page.call.apply(null, arguments); }
  function buffer(size) {
    var at = call('frakt_web_buffer');
    return Module.HEAPU8.slice(at, at + size);
  }

  // The DOS's listing: {path, folder, picture, size}, paths below C:\.
  page.listFiles = function () {
    if (!page.running) return [];  // before the start, and after the end (the DOS is gone)
    return Module.UTF8ToString(call('frakt_web_files')).split('\n').filter(Boolean).map(function (line) {
      var f = line.split('\t');
      return {folder: f[0] === 'D', picture: f[0] === 'P', size: Number(f[1]), path: f.slice(2).join('\t')};
    });
  };
  page.driveHasFiles = function () { return page.listFiles().length > 0; };
  page.readFile = function (path) {
    var n = page.withStrings([path], function (p) { return call('frakt_web_file_read', p, READ_MAX); });
    return n < 0 ? null : buffer(n);
  };
  page.deleteFile = function (path) {
    return page.withStrings([path], function (p) { return call('frakt_web_file_delete', p); });
  };

  // A picture as a PNG file: the scanlines compressed by the browser where
  // it can (CompressionStream's 'deflate' is zlib's format, as PNG wants),
  // else stored. One at a time: the program holds the picture in between.
  var pngQueue = Promise.resolve();
  function deflate(bytes) {
    var stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate'));
    return new Response(stream).arrayBuffer().then(function (b) { return new Uint8Array(b); });
  }
  page.png = function (path, stored) {
    var made = pngQueue.then(function () {
      var n = page.withStrings([path], function (p) { return call('frakt_web_png_begin', p); });
      if (n < 0) throw new Error(path + ' is not a picture');
      var raw = buffer(n);
      var packed = stored || typeof CompressionStream === 'undefined' ? Promise.resolve(null)
                                                                         : deflate(raw).catch(function () { return null; });
      return packed.then(function (z) {
        var size;
        if (z) {
          var p = Module._malloc(z.length);
          Module.HEAPU8.set(z, p);
          size = call('frakt_web_png_end', p, z.length);
          Module._free(p);
        } else {
          size = call('frakt_web_png_end', 0, 0);
        }
        return new Blob([buffer(size)], {type: 'image/png'});
      });
    });
    pngQueue = made.catch(function () {});
    return made;
  };

  function offer(blob, name) {
    var a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
  }
  // A file's name as the load dialog lists it: its letters in lower case
  // (the folders' names stay as DOS gives them, as in the dialog's "in:").
  function lower(name) { return name.replace(/[A-Z\u00c4\u00d6\u00dc]/g, function (c) { return c.toLowerCase(); }); }
  function shown(path) {
    var parts = path.split('\\');
    parts.push(lower(parts.pop()));
    return parts.join('\\');
  }
  page.shownName = shown;
  function baseName(path) { return lower(path.split('\\').pop()); }
  function download(f) {
    var bytes = page.readFile(f.path);
    if (!bytes) { page.say(shown(f.path) + ' could not be read.'); return; }
    offer(new Blob([bytes], {type: 'application/octet-stream'}), baseName(f.path));
  }
  function downloadPng(f) {
    page.png(f.path).then(function (blob) { offer(blob, baseName(f.path).replace(/\.[^.]*$/, '') + '.png'); },
                          function () { page.say(shown(f.path) + ' is not a picture that can be shown.'); });
  }

  // ---------------------------------------------------------- the list
  var KEPT = {
    persistent: 'C: is kept for good: the browser does not clear it to make room.',
    'best-effort': 'The browser may clear C: when it runs short of space; at your first save or upload the page ' +
                   'asks it to keep C: for good.',
    memory: 'C: lives in this page\'s memory only and is gone when the page is left.',
    insecure: 'The browser may clear C:, and over plain http from another machine the page cannot ask it to keep ' +
              'C: for good.',
    unknown: ''
  };
  function button(text, fn) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = text;
    b.addEventListener('click', fn);
    return b;
  }
  function cell(row, text, className) {
    var td = row.insertCell();
    td.textContent = text;
    if (className) td.className = className;
    return td;
  }
  function actions(td, f) {
    td.textContent = '';
    td.appendChild(button('Download', function () { download(f); }));
    if (f.picture) td.appendChild(button('PNG', function () { downloadPng(f); }));
    td.appendChild(button('Delete', function () { ask(td, f); }));
  }
  // Deleting is asked once, in the row itself.
  function ask(td, f) {
    td.textContent = 'Delete ' + shown(f.path) + '? ';
    td.appendChild(button('Delete', function () {
      var error = page.deleteFile(f.path);
      page.say(error ? shown(f.path) + ' could not be deleted (DOS error ' + error + ').'
                     : shown(f.path) + ' was deleted from C:.');
      render();
    }));
    td.appendChild(button('Keep', function () { actions(td, f); }));
  }
  function render() {
    keepLine.textContent = KEPT[page.keptState] || '';
    if (page.insecure) keepLine.textContent += ' ' + page.secureNote;
    if (panel.hidden) return;
    var files = page.listFiles();
    tbody.textContent = '';
    files.forEach(function (f) {
      var row = tbody.insertRow();
      row.setAttribute('data-path', f.path);
      if (f.folder) {
        row.className = 'folder';
        cell(row, f.path + '\\');
        cell(row, 'folder', 'size');
        cell(row, '');
        return;
      }
      cell(row, shown(f.path));
      cell(row, String(f.size), 'size');
      actions(cell(row, '', 'do'), f);
    });
    noFiles.hidden = files.length > 0;
    noFiles.textContent = page.running ? 'C: is empty. "Zeichnen" (Draw) writes its picture here as fraktmp.dat.'
                                       : 'frakt does not run: reload the page to see C: and change it.';
  }
  page.renderFiles = render;
  page.onPanel.push(function (id) { if (id === 'files') render(); });
  page.onDriveChange.push(render);

  // ---------------------------------------------------------- uploads
  function hostName(name) {
    // One component of the file's own name; the DOS gives long names aliases
    // and does not show names that begin with a dot.
    name = String(name).split(/[\\/]/).pop().replace(/^\.+/, '');
    return name.length ? name : 'picture.dat';
  }
  // A file larger than the largest picture is refused with a line.
  function tooLarge(name, size) {
    var max = call('frakt_web_picture_max_bytes');
    if (size <= max) return false;
    page.say(name + ' was not copied to C:: it has ' + size + ' bytes, more than the largest picture (' + max + ' bytes).');
    return true;
  }
  function rootNames() {
    var names = {};
    page.listFiles().forEach(function (f) { if (!f.folder && f.path.indexOf('\\') < 0) names[f.path] = true; });
    return names;
  }
  // Copies the file into the root of C:; the DOS name it got, or false.
  page.upload = function (name, bytes) {
    var FS = Module.FS;
    if (!page.running) {
      page.say(name + ' was not copied: frakt does not run (reload the page).');
      return false;
    }
    if (tooLarge(name, bytes.length)) return false;
    var host = hostName(name);
    var taken = FS.readdir('/c').some(function (n) { return n.toLowerCase() === host.toLowerCase(); });
    if (taken) {
      page.say(name + ' was not copied: C: already has a file of that name (the file list can delete it).');
      return false;
    }
    var before = rootNames();
    FS.writeFile('/c/' + host, bytes);
    page.dirty = true;
    page.flush();
    page.askToKeep();
    var dos = Object.keys(rootNames()).filter(function (n) { return !before[n]; })[0];
    page.say(dos ? name + ' is now on C: as ' + shown(dos) + ', the name the load dialog ("Datei laden") lists.'
                 : name + ' was copied to C:, but DOS does not list it.');
    render();
    return dos || false;
  };
  upload.addEventListener('change', function (e) {
    var file = e.target.files && e.target.files[0];
    e.target.value = '';
    if (!file || tooLarge(file.name, file.size)) { page.backToScreen(); return; }
    file.arrayBuffer().then(function (data) {
      page.upload(file.name, new Uint8Array(data));
      page.backToScreen();
    }, function () { page.say(file.name + ' could not be read.'); page.backToScreen(); });
  });
  upload.addEventListener('cancel', function () { page.backToScreen(); });
})();
