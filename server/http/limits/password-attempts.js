'use strict';
const { WindowCounter } = require('./window-counter');

// Slows down password guessing before any hash is computed:
// - a source with `perSource` failed tries in the window is refused until they age out;
// - an account with `freeFailures` failed tries within `accountMemoryMs` lets at most
//   `accountRate` more tries reach it per window, from everybody (the account is slowed
//   down, never locked), of which one source takes at most `sourceShare`, so a guesser
//   cannot take the tries that the owner, from elsewhere, signs in with.
// A try counts as failed from the moment it starts (so parallel guesses cannot all slip
// through before the first one fails) and is given back when the password was right.
// Refused tries never reach the account nor cost the source more.
class PasswordAttempts {
  constructor({ windowMs, accountMemoryMs, perSource, freeFailures, accountRate, sourceShare, now = Date.now }) {
    this.limits = { perSource, freeFailures, accountRate, sourceShare };
    this.sourceFailures = new WindowCounter({ windowMs, now });
    this.accountFailures = new WindowCounter({ windowMs: Math.max(windowMs, accountMemoryMs || 0), now });
    this.accountTries = new WindowCounter({ windowMs, now });
    this.shareTries = new WindowCounter({ windowMs, now });
  }

  // A ticket to check the password with, or { refused, retryAfterMs } when the try must
  // wait. Account names are compared as typed, lower case, so "Streamer" is no new key.
  begin(username, source) {
    const account = String(username).toLowerCase();
    const { perSource, freeFailures, accountRate, sourceShare } = this.limits;
    if (!this.sourceFailures.take(source, perSource)) {
      return { refused: 'source', retryAfterMs: this.sourceFailures.retryAfterMs(source) };
    }
    let pair = null;
    if (this.accountFailures.count(account) >= freeFailures) {
      pair = `${account}\n${source}`;
      if (!this.shareTries.take(pair, sourceShare)) {
        this.sourceFailures.give(source);
        return { refused: 'account', retryAfterMs: this.shareTries.retryAfterMs(pair) };
      }
      if (!this.accountTries.take(account, accountRate)) {
        this.shareTries.give(pair);
        this.sourceFailures.give(source);
        return { refused: 'account', retryAfterMs: this.accountTries.retryAfterMs(account) };
      }
    }
    this.accountFailures.add(account);
    return { account, source, pair };
  }

  // The outcome of a try that began.
  end(ticket, ok) {
    if (!ok) return;
    this.sourceFailures.give(ticket.source);
    this.accountFailures.give(ticket.account);
    if (ticket.pair) {
      this.shareTries.give(ticket.pair);
      this.accountTries.give(ticket.account);
    }
  }
}

module.exports = { PasswordAttempts };
