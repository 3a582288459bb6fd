// evaluateScript: runs a script on behalf of the host and answers its value as JSON text.
//
// The options arrive as '{"_wrappedValue": options}'. A script that is a function
// expression is called as fn(editor, options); any other script is evaluated and its value
// taken. The answer is '{"_wrappedValue": value}', or "" when the value is undefined, the
// script fails or the value cannot be written as JSON (one line on standard output says why).

const indirectEval = eval;

function unwrapOptions(optionsJSON) {
  if (typeof optionsJSON !== 'string' || optionsJSON === '') return undefined;
  try {
    const parsed = JSON.parse(optionsJSON);
    return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? parsed._wrappedValue : undefined;
  } catch {
    console.log('evaluateScript: the options are not JSON');
    return undefined;
  }
}

function run(editor, scriptText, options) {
  let value;
  let parsed = false;
  try {
    value = indirectEval(`(${scriptText}\n)`);
    parsed = true;
  } catch (error) {
    if (!(error instanceof SyntaxError)) throw error;
  }
  if (!parsed) return indirectEval(scriptText);
  return typeof value === 'function' ? value(editor, options) : value;
}

export function evaluateScript(editor, scriptText, optionsJSON) {
  if (typeof scriptText !== 'string') return '';
  try {
    const result = run(editor, scriptText, unwrapOptions(optionsJSON));
    if (result === undefined) return '';
    const text = JSON.stringify({ _wrappedValue: result });
    return typeof text === 'string' ? text : '';
  } catch (error) {
    console.log(`evaluateScript: ${error?.message ?? error}`);
    return '';
  }
}
