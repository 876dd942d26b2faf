// Compares our URL parser's answers (zv_url_print's JSON lines on standard input) with Node's URL class,
// and prints every input on which they differ, as JSON lines, then a count. Node is another
// implementation, not the standard: each difference still needs judging against the standard.
//   build-fuzz/fuzz/zv_url_print build-fuzz/corpus/url_parser_fuzz/* | node fuzz/url_differential.js
'use strict';
const readline = require('readline');

const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
let total = 0;
let differing = 0;
lines.on('line', (line) => {
  if (!line) return;
  const ours = JSON.parse(line);
  total += 1;
  let theirs = null;
  try {
    theirs = ours.base === null ? new URL(ours.input).href : new URL(ours.input, ours.base).href;
  } catch (e) {
    theirs = null;
  }
  if (theirs !== ours.href) {
    differing += 1;
    console.log(JSON.stringify({ input: ours.input, base: ours.base, ours: ours.href, node: theirs, file: ours.file }));
  }
});
lines.on('close', () => {
  console.log(`${total} inputs, ${differing} differ`);
});
