'use strict';
// Route "#<network>/firebase": offer "continue" for the sample account of that network,
// then hand the single-use token to the app through its URL scheme.
(function () {
  var ACCOUNTS = { apple: 'Streamer', google: 'Viewer', facebook: 'Guest', phone: 'Streamer', anonymous: 'a new guest' };
  var prompt = document.getElementById('prompt');
  var button = document.getElementById('continue');
  var status = document.getElementById('status');

  function route() {
    var match = /^#([a-z]+)\/firebase$/.exec(window.location.hash);
    var network = match && Object.prototype.hasOwnProperty.call(ACCOUNTS, match[1]) ? match[1] : null;
    button.hidden = !network;
    status.textContent = '';
    if (!network) {
      prompt.textContent = 'Choose a sign-in method in the Mirava app.';
      return;
    }
    prompt.textContent = 'Sign in with ' + network + ' as ' + ACCOUNTS[network] + '.';
    button.onclick = function () { signIn(network); };
  }

  function signIn(network) {
    button.disabled = true;
    status.textContent = 'Signing in...';
    var request = new XMLHttpRequest();
    request.open('POST', 'auth/web-token');
    request.setRequestHeader('Content-Type', 'application/json');
    request.onload = function () {
      button.disabled = false;
      var answer = null;
      try { answer = JSON.parse(request.responseText); } catch (e) { answer = null; }
      if (request.status === 404) {
        status.textContent = 'The web sign-in is off on this server.';
        return;
      }
      if (request.status !== 200 || !answer || typeof answer.token !== 'string') {
        status.textContent = 'Sign-in failed, please try again.';
        return;
      }
      var address = 'mirava://auth/' + encodeURIComponent(answer.token);
      document.getElementById('link').href = address;
      document.getElementById('fallback').hidden = false;
      status.textContent = 'Opening Mirava...';
      window.location.href = address;
    };
    request.onerror = function () {
      button.disabled = false;
      status.textContent = 'The server cannot be reached.';
    };
    request.send(JSON.stringify({ network: network }));
  }

  window.addEventListener('hashchange', route);
  route();
})();
