// evaluateScript: runs a script on behalf of the host and answers its value as JSON text.
//
// The options arrive as '{"_wrappedValue": options}'. A script that is a function
// expression is called as fn(editor, options); any other script is evaluated and its value
// taken. The answer is '{"_wrappedValue": value}', or "" when the value is undefined, the
// script fails or the value cannot be written as JSON (the failure is reported).

import { reportError } from '../app/report.js';

const indirectEval = eval;

function unwrapOptions(optionsJSON) {
  if (typeof optionsJSON !== 'string' || optionsJSON === '') return undefined;
  try {
    const parsed = JSON.parse(optionsJSON);
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? parsed._wrappedValue : undefined;
  } catch (error) {
    reportError('evaluateScript: the options are not JSON', error);
    return undefined;
  }
}

// The script as an expression, compiled but not run; null when it is not one (statements).
// Compiling decides between the two forms, so that a SyntaxError the script throws while it
// runs is not taken for one of parsing, and the script runs exactly once.
function compileExpression(scriptText) {
  try {
    return new Function(`return (${scriptText}\n);`);
  } catch (error) {
    if (error instanceof SyntaxError) return null;
    throw error;
  }
}

function run(editor, scriptText, options) {
  const expression = compileExpression(scriptText);
  if (!expression) return indirectEval(scriptText);
  const value = expression();
  return typeof value === 'function' ? value(editor, options) : value;
}

export function evaluateScript(editor, scriptText, optionsJSON) {
  if (typeof scriptText !== 'string') return '';
  const options = unwrapOptions(optionsJSON);
  let result;
  try {
    result = run(editor, scriptText, options);
  } catch (error) {
    reportError('evaluateScript: the script failed', error);
    return '';
  }
  if (result === undefined) return '';
  try {
    const text = JSON.stringify({ _wrappedValue: result });
    return typeof text === 'string' ? text : '';
  } catch (error) {
    reportError('evaluateScript: the value cannot be written as JSON', error);
    return '';
  }
}
