// A page opened by a host's link (#join=CODE, served by the host) joins the
// host's game instead of playing one of its own. This file only moves bytes:
// the WebSocket back to the host, the messages that come queued for the
// program (platform/web/WebGuest.cpp reads and writes them), and the token
// that gives this tab its seat back when it joins again. TumblewicketJoin
// is null on a page that does not join.
"use strict";

var TumblewicketJoin = (function () {
  // The address's #words, joined by &: "#join=CODE&test".
  const words = location.hash.slice(1).split("&");
  const word = words.find((w) => w.startsWith("join="));
  if (word === undefined) return null;
  let code = word.slice("join=".length);
  try { code = decodeURIComponent(code); } catch (e) { /* the code as it stands */ }

  // What next() answers instead of a message; the program knows them by
  // the same numbers.
  const Next = Object.freeze({ NothingCame: -1, Closed: -2, ClosedUnclean: -3, NeverOpened: -4, TooLong: -5 });
  // Bytes the browser may hold unsent before keys are let go: a stalled
  // connection never piles them up.
  const MaxUnsent = 64 * 1024;
  // Per host and code: another game, or another host, is another seat.
  const tokenKey = `tumblewicket/join/${location.host}/${code}`;

  let socket = null;
  let opened = false;
  let closed = null;  // how the connection ended, once it has (a Next answer)
  const queue = [];

  function say(text) { document.getElementById("status").textContent = text; }
  // The program's wait for input ends, as for a key.
  function wake() { if (Module._tw_web_message_came) Module._tw_web_message_came(); }

  return {
    code,
    Next,
    savedToken() {
      try { return window.sessionStorage.getItem(tokenKey) || ""; } catch (e) { return ""; }
    },
    keepToken(token) {
      try { window.sessionStorage.setItem(tokenKey, token); } catch (e) { /* a reload then joins afresh */ }
    },
    open(hello) {
      say(`Joining the game at ${location.host}…`);
      socket = new WebSocket(`${location.protocol === "https:" ? "wss:" : "ws:"}//${location.host}/join`);
      socket.binaryType = "arraybuffer";
      socket.onopen = () => {
        opened = true;
        socket.send(hello);
      };
      socket.onmessage = (event) => {
        // A text message is no message of the game's: empty, it is refused.
        queue.push(event.data instanceof ArrayBuffer ? new Uint8Array(event.data) : new Uint8Array(0));
        wake();
      };
      socket.onclose = (event) => {
        closed = !opened ? Next.NeverOpened : event.wasClean ? Next.Closed : Next.ClosedUnclean;
        wake();
      };
    },
    next() {
      if (queue.length > 0) return queue.shift();
      return closed === null ? Next.NothingCame : closed;
    },
    send(bytes) {
      if (socket && socket.readyState === WebSocket.OPEN && socket.bufferedAmount < MaxUnsent) socket.send(bytes);
    },
    welcomed(screen) { say(`Joined the game at ${location.host} as screen ${screen}.`); },
    // The program's last words as a sentence for the status line:
    // "tumblewicket: the game has ended" is "The game has ended."
    sentence(report) {
      let text = report.replace(/^tumblewicket: /, "").trim();
      text = text.charAt(0).toUpperCase() + text.slice(1);
      return /[.!?]$/.test(text) ? text : text + ".";
    },
  };
})();
