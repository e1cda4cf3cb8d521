// The PC's keys on a touch screen: a key bar (Esc, Tab, F1, F10, Alt,
// Enter, the arrows, Backspace) and a key that raises the phone's own
// keyboard. A tap on Alt is Alt pressed and released alone (the menu bar);
// holding it latches Alt for the next key, whichever bar it comes from.
//
// The phone's keyboard sends keydown with the key "Unidentified" and
// composes words, so it is read from a text field's input events instead:
// what the field gained or lost since the last event becomes PC keys (the
// German letters included), and the field keeps one placeholder character,
// so that Backspace has something to delete even when nothing was typed.
(function () {
  'use strict';
  var page = window.frakt;
  var stage = document.getElementById('stage');
  var bar = document.getElementById('keybar');
  var altKey = document.getElementById('altkey');
  var kbdKey = document.getElementById('kbdkey');
  var field = document.getElementById('kbdtext');
  var LONG_PRESS_MS = 500;
  var PLACEHOLDER = ' ';

  var coarse = window.matchMedia ? window.matchMedia('(pointer: coarse)') : null;
  function showBar() {
    var touch = !!(coarse && coarse.matches);
    bar.hidden = !touch;
    stage.classList.toggle('touch', touch);
  }
  showBar();
  if (coarse && coarse.addEventListener) coarse.addEventListener('change', showBar);

  // ---------------------------------------------------------- Alt
  var latched = false;
  function latch(on) {
    latched = on;
    altKey.classList.toggle('latched', on);
    altKey.setAttribute('aria-pressed', String(on));
  }
  page.altLatched = function () { return latched; };
  function alt(down) { page.key(down, 'AltLeft', 'Alt'); }
  // A key of the bar or the phone's keyboard: down and up, with Alt held
  // around it when latched (which it then no longer is).
  function press(code, key) {
    var withAlt = latched;
    if (withAlt) { latch(false); alt(1); }
    page.key(1, code, key);
    page.key(0, code, key);
    if (withAlt) alt(0);
  }
  page.pressKey = press;

  // The bar's buttons take no focus (the keys' target keeps it) and act on
  // click; Alt also times how long it is held.
  var altTimer = null, altHeld = false;
  bar.addEventListener('pointerdown', function (e) {
    if (e.target.closest('button')) e.preventDefault();
    if (e.target.closest('#altkey')) {
      altHeld = false;
      altTimer = setTimeout(function () { altTimer = null; altHeld = true; latch(!latched); }, LONG_PRESS_MS);
    }
  });
  function endAltPress() { if (altTimer) { clearTimeout(altTimer); altTimer = null; } }
  bar.addEventListener('pointerup', endAltPress);
  bar.addEventListener('pointercancel', endAltPress);
  bar.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  bar.addEventListener('click', function (e) {
    var b = e.target.closest('button');
    if (!b) return;
    if (b === altKey) {
      if (altHeld) { altHeld = false; return; }  // the long press has latched it
      if (latched) { latch(false); } else { alt(1); alt(0); }
    } else if (b === kbdKey) {
      if (page.typing !== null && document.activeElement === field) { stopTyping(); return; }
      startTyping();
      return;
    } else if (b.hasAttribute('data-key')) {
      var key = b.getAttribute('data-key');
      press(key, key);
    }
    if (!(page.typing !== null && document.activeElement === field)) page.backToScreen();
  });

  // ---------------------------------------------------------- the phone's keyboard
  var sent = '';  // what the field holds beyond the placeholder, already typed to the PC
  function reset() {
    field.value = PLACEHOLDER;
    sent = '';
    try { field.setSelectionRange(PLACEHOLDER.length, PLACEHOLDER.length); } catch (e) { /* not shown */ }
  }
  function startTyping() {
    page.typing = field;
    kbdKey.setAttribute('aria-pressed', 'true');
    reset();
    field.focus({preventScroll: true});
    page.showKeys();
  }
  function stopTyping() {
    page.typing = null;
    kbdKey.setAttribute('aria-pressed', 'false');
    page.backToScreen();
  }
  field.addEventListener('blur', function () {
    if (page.typing === null) return;
    page.typing = null;
    kbdKey.setAttribute('aria-pressed', 'false');
    page.release();
    page.showKeys();
  });
  // A character typed with Alt latched is Alt with the key of that letter.
  function typeText(text) {
    if (!text) return;
    if (latched) {
      var c = text.charAt(0), rest = text.slice(1);
      if (/[a-z]/i.test(c)) press('Key' + c.toUpperCase(), c.toLowerCase());
      else if (/[0-9]/.test(c)) press('Digit' + c, c);
      else { latch(false); page.text(c); }
      text = rest;
    }
    page.text(text);
  }
  // Brings the PC up to what the field shows now: Backspace for what it
  // lost, the characters it gained.
  function follow() {
    var v = field.value;
    var lostPlaceholder = v.lastIndexOf(PLACEHOLDER, 0) !== 0;
    var now = lostPlaceholder ? v : v.slice(PLACEHOLDER.length);
    var same = 0;
    while (same < sent.length && same < now.length && sent.charAt(same) === now.charAt(same)) same++;
    for (var n = sent.length - same + (lostPlaceholder ? 1 : 0); n > 0; n--) press('Backspace', 'Backspace');
    typeText(now.slice(same));
    sent = now;
  }
  field.addEventListener('beforeinput', function (e) {
    // A line break is Enter, whatever the field would make of it.
    if (e.inputType === 'insertLineBreak' || e.inputType === 'insertParagraph') {
      e.preventDefault();
      press('Enter', 'Enter');
    }
  });
  field.addEventListener('input', function (e) {
    follow();
    if (!e.isComposing) reset();
  });
  field.addEventListener('compositionend', function () { follow(); reset(); });
  // A real keyboard typing into the field: its named keys (Enter, the
  // arrows, Esc, Alt, ...) are read as on the screen, its characters come
  // with the input event; the phone's keyboard says "Unidentified" (or
  // 229) for everything and is read as text.
  function fromInputEvents(e) {
    return e.isComposing || e.keyCode === 229 || !e.key || e.key === 'Unidentified' ||
           (e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey);
  }
  field.addEventListener('keydown', function (e) {
    if (fromInputEvents(e)) return;
    if (latched && e.key !== 'Alt') {
      e.preventDefault();
      press(e.code, e.key);
      return;
    }
    page.keyEvent(e, 1);
  });
  field.addEventListener('keyup', function (e) { if (!fromInputEvents(e)) page.keyEvent(e, 0); });
})();
