// Reads a JCAMP-DX export with jcampconverter (installed in .ci/node) and
// compares its points with the CSV export of the same result.
//
// usage: node exports_jcamp.mjs NAME.jdx NAME.csv
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const require = createRequire(new URL('./node/', import.meta.url));
const { convert } = await import(pathToFileURL(require.resolve('jcampconverter')).href);

function fail(message) {
  console.log(message);
  process.exit(1);
}

const [jdxPath, csvPath] = process.argv.slice(2);
const text = readFileSync(jdxPath, 'latin1');
const entry = convert(text, { keepRecordsRegExp: /.*/ }).flatten[0];
if (!entry) fail('no spectrum found');
const info = entry.info;
const expect = {
  JCAMPDX: 4.24, DATATYPE: 'INFRARED SPECTRUM', XUNITS: '1/CM', YUNITS: 'ABSORBANCE',
};
for (const [label, value] of Object.entries(expect)) {
  if (info[label] !== value) fail(`${label} is ${JSON.stringify(info[label])}, not ${value}`);
}
// The title runs as long as it needs (JCAMP-DX allows it); it ends with
// the settings.
for (const line of text.split('\n')) {
  if (line.length > 80 && !line.startsWith('##TITLE=')) {
    fail(`line longer than 80 characters: ${line.slice(0, 40)}...`);
  }
}
if (!/ at [0-9.e+-]+ cm-1, .+$/.test(info.TITLE)) fail(`the title ${JSON.stringify(info.TITLE)} lacks the settings`);

const spectrum = entry.spectra[0];
const { x, y } = spectrum.data;
const rows = readFileSync(csvPath, 'utf8').trim().split('\n').slice(1)
  .map((line) => line.split(',').map(Number));
if (x.length !== rows.length || info.NPOINTS !== rows.length) {
  fail(`${x.length} points read, NPOINTS ${info.NPOINTS}, ${rows.length} in the CSV`);
}
const yFactor = spectrum.yFactor;
const deltaX = Math.abs(spectrum.deltaX);
let worstX = 0;
let worstY = 0;
for (let i = 0; i < rows.length; i++) {
  const [cx, cy] = rows[i];
  const dx = Math.abs(x[i] - cx);
  const dy = Math.abs(y[i] - cy);
  worstX = Math.max(worstX, dx);
  worstY = Math.max(worstY, dy);
  if (dx > deltaX * 1e-3) fail(`point ${i + 1}: x ${x[i]} vs CSV ${cx}`);
  if (dy > yFactor * (0.5 + 1e-6) + Math.abs(cy) * 1e-12) {
    fail(`point ${i + 1}: y ${y[i]} vs CSV ${cy} (YFACTOR ${yFactor})`);
  }
}
console.log(`${rows.length} points match the CSV (|dx| <= ${worstX.toExponential(2)}, `
  + `|dy| <= ${worstY.toExponential(2)}, YFACTOR ${yFactor})`);
