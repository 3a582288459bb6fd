// Bundles the editor script (src/index.js) into one classic script whose top level defines the
// global "vetcheditor":  node tools/bundle.mjs OUTFILE
//
// The host evaluates the whole bundle before it can open an outline, so what the bundle parses
// and runs at load is paid at every start. The LESS compiler and the pattern engine of "matches"
// are most of that, and opening an outline needs neither: each is bundled on its own and carried
// as text, compiled and run the first time one of its exports is read (the first style sheet
// compiled, the first pattern). A string literal costs the engine little to read; code it must
// parse, even code it does not run yet.
import * as esbuild from 'esbuild';
import { fileURLToPath } from 'node:url';

const TARGET = 'es2022';
const ROOT = fileURLToPath(new URL('..', import.meta.url));

// Packages evaluated on first use, with the exports the editor script reads from them. A
// default export must be a function.
export const LAZY_PACKAGES = {
  'less/lib/less/index.js': ['default'],
  're2js': ['RE2JS', 'RE2JSException'],
};

// The package bundled alone as the body of a function that answers its exports; its errors
// name it as their source. Its white space and comments go: the engine reads less when it
// makes the package (the LESS compiler is made at every start, for the first style sheet).
async function packageText(path, names) {
  const reexports = names.map((name) => name === 'default'
    ? `export { default } from ${JSON.stringify(path)};`
    : `export { ${name} } from ${JSON.stringify(path)};`);
  const { outputFiles } = await esbuild.build({
    stdin: { contents: reexports.join('\n'), resolveDir: ROOT, sourcefile: path },
    bundle: true, format: 'iife', globalName: 'lazyExports', target: TARGET, write: false, logLevel: 'warning',
    minifyWhitespace: true,
  });
  return `${outputFiles[0].text}return lazyExports;\n//# sourceURL=vetcheditor/${path}\n`;
}

// Each lazy package is imported through a small CommonJS module whose exports are getters
// (or, for a default export, a function) that make the package on first use.
function lazyPackages(packages) {
  const escape = (name) => name.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&');
  return {
    name: 'lazy-packages',
    setup(build) {
      const filter = new RegExp(`^(${Object.keys(packages).map(escape).join('|')})$`);
      build.onResolve({ filter }, (args) => ({ path: args.path, namespace: 'lazy-package' }));
      build.onLoad({ filter: /.*/, namespace: 'lazy-package' }, async (args) => {
        const names = packages[args.path];
        const contents = [
          'let loaded = null;',
          `const load = () => (loaded ??= new Function(${JSON.stringify(await packageText(args.path, names))})());`,
          // A default import reads the whole module.exports.
          ...(names.includes('default')
            ? ['module.exports = function (...args) { return load().default.apply(this, args); };'] : []),
          ...names.filter((name) => name !== 'default').map((name) =>
            `Object.defineProperty(module.exports, ${JSON.stringify(name)}, { enumerable: true, get: () => load()[${JSON.stringify(name)}] });`),
        ];
        return { contents: contents.join('\n'), loader: 'js', resolveDir: ROOT };
      });
    },
  };
}

export const BUNDLE_OPTIONS = {
  entryPoints: [fileURLToPath(new URL('../src/index.js', import.meta.url))],
  absWorkingDir: ROOT,
  bundle: true,
  format: 'iife',
  globalName: 'vetcheditor',
  target: TARGET,
  logLevel: 'warning',
  // White space goes: the engine reads the whole bundle at every start, and its indentation
  // and line breaks were a sixth of the time that takes. A report names the function, and the
  // source map beside the bundle turns its line and column back into the source's.
  minifyWhitespace: true,
  plugins: [lazyPackages(LAZY_PACKAGES)],
};

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const outfile = process.argv[2];
  if (!outfile) {
    console.error('usage: node tools/bundle.mjs OUTFILE');
    process.exit(2);
  }
  await esbuild.build({ ...BUNDLE_OPTIONS, outfile, sourcemap: 'external' });
}
