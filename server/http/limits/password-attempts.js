'use strict';
const { WindowCounter } = require('./window-counter');

// Counters in this process's memory, for callers that share none.
const inMemory = (now) => (name, windowMs) => new WindowCounter({ windowMs, now });

// Slows down password guessing before any hash is computed:
// - a source with `perSource` failed tries in the window is refused until they age out;
// - an account with `freeFailures` failed tries within `accountMemoryMs` lets at most
//   `accountRate` more tries reach it per window, from everybody (the account is slowed
//   down, never locked), of which one source takes at most `sourceShare`, so a guesser
//   cannot take the tries that the owner, from elsewhere, signs in with.
// A try counts as failed from the moment it starts (so parallel guesses cannot all slip
// through before the first one fails) and is given back when the password was right.
// Refused tries never reach the account nor cost the source more. The counters come from
// `counter(name, windowMs)`, in memory or shared by several processes, and are awaited.
class PasswordAttempts {
  constructor({ windowMs, accountMemoryMs, perSource, freeFailures, accountRate, sourceShare, now = Date.now, counter = inMemory(now) }) {
    this.limits = { perSource, freeFailures, accountRate, sourceShare };
    this.sourceFailures = counter('password.source', windowMs);
    this.accountFailures = counter('password.account', Math.max(windowMs, accountMemoryMs || 0));
    this.accountTries = counter('password.account-tries', windowMs);
    this.shareTries = counter('password.share-tries', windowMs);
  }

  // A ticket to check the password with, or { refused, retryAfterMs } when the try must
  // wait. Account names are compared as typed, lower case, so "Streamer" is no new key.
  async begin(username, source) {
    const account = String(username).toLowerCase();
    const { perSource, freeFailures, accountRate, sourceShare } = this.limits;
    if (!(await this.sourceFailures.take(source, perSource))) {
      return { refused: 'source', retryAfterMs: await this.sourceFailures.retryAfterMs(source) };
    }
    // Recorded first and then checked, so parallel tries (on several processes, too) see
    // each other: the account is slowed down from its `freeFailures + 1`th try.
    let pair = null;
    if ((await this.accountFailures.add(account)) > freeFailures) {
      pair = `${account}\n${source}`;
      if (!(await this.shareTries.take(pair, sourceShare))) {
        await this.accountFailures.give(account);
        await this.sourceFailures.give(source);
        return { refused: 'account', retryAfterMs: await this.shareTries.retryAfterMs(pair) };
      }
      if (!(await this.accountTries.take(account, accountRate))) {
        await this.shareTries.give(pair);
        await this.accountFailures.give(account);
        await this.sourceFailures.give(source);
        return { refused: 'account', retryAfterMs: await this.accountTries.retryAfterMs(account) };
      }
    }
    return { account, source, pair };
  }

  // The outcome of a try that began.
  async end(ticket, ok) {
    if (!ok) return;
    await this.sourceFailures.give(ticket.source);
    await this.accountFailures.give(ticket.account);
    if (ticket.pair) {
      await this.shareTries.give(ticket.pair);
      await this.accountTries.give(ticket.account);
    }
  }
}

module.exports = { PasswordAttempts };
