// Every error a script catches and does not answer to its caller goes here, with its stack,
// so that the host's error report (and a failing test) sees it instead of a lost line.

export function describeError(error) {
  if (!(error instanceof Error)) return String(error);
  const head = `${error.name}: ${error.message}`;
  const stack = typeof error.stack === 'string' ? error.stack : '';
  // Node's stacks begin with the message; JavaScriptCore's hold only the frames.
  if (!stack) return head;
  return stack.startsWith(head) ? stack : `${head}\n${stack}`;
}

export function reportError(where, error) {
  console.error(`${where}: ${describeError(error)}`);
}
