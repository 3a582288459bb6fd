import { test } from 'node:test';
import { Worker } from 'node:worker_threads';

// Random moves between two outlines with undo and redo in any order (outline-between-scenario.js).
// The seeds run in a worker that reports each step before it runs it: a step that does not end
// within the watchdog's time fails the test with its seed. Run one seed with SEED=<n>.

const WATCHDOG_MS = 20000;

function runInWorker(seeds, steps) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./outline-between-scenario.js', import.meta.url), {
      workerData: { outlineBetween: { seeds, steps } },
      execArgv: [],
    });
    let last = { seed: seeds[0], step: 0 };
    let timer;
    const fail = (error) => {
      clearTimeout(timer);
      worker.terminate();
      reject(error);
    };
    const watch = () => {
      clearTimeout(timer);
      timer = setTimeout(() => fail(new Error(
        `seed ${last.seed} never finished step ${last.step} (replay with SEED=${last.seed})`)), WATCHDOG_MS);
    };
    worker.on('message', (message) => {
      if (message.console !== undefined) console.error(message.console);
      else if (message.finished) {
        clearTimeout(timer);
        resolve();
      } else {
        last = message;
        watch();
      }
    });
    worker.on('error', fail);
    worker.on('exit', (code) => {
      clearTimeout(timer);
      if (code !== 0) reject(new Error(`the worker stopped (${code}) in seed ${last.seed}`));
    });
    watch();
  });
}

test('random moves between two outlines, undone and redone in any order', async () => {
  if (process.env.SEED) {
    await runInWorker([Number(process.env.SEED)], 200);
    return;
  }
  await runInWorker(Array.from({ length: 300 }, (_, i) => i + 1), 60);
});
