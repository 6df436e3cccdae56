// A browser on the web port: a page served from WebServiceDirectory calls Connect and Show Databases
// on the data port (its origin allowed by the Cors setting) and shows the database's name; the
// page of a database's web directory renders only with that database's credentials.
// Usage: node web_port.mjs <MolvexServer>. Exits 77 (skipped) without Chromium or playwright-core.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import assert from 'node:assert/strict';

const server = process.argv[2];
const chromiumPath = '/usr/bin/chromium';
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.log('skipped: playwright-core is not installed (cd tests/npm && npm ci)');
  process.exit(77);
}
if (!fs.existsSync(chromiumPath)) {
  console.log(`skipped: no ${chromiumPath} (bash scripts/setup chromium)`);
  process.exit(77);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, child) {
  for (let step = 0; step < 600; ++step) {
    if (child.exitCode !== null) throw new Error(`the server ended with ${child.exitCode}`);
    const open = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1');
      socket.on('connect', () => { socket.destroy(); resolve(true); });
      socket.on('error', () => resolve(false));
    });
    if (open) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`port ${port} never opened`);
}

const base = process.env.MOLVEX_TEST_TMP || os.tmpdir();
fs.mkdirSync(base, { recursive: true });
const root = fs.mkdtempSync(path.join(base, 'web_port-'));
const dataPort = await freePort();
const webPort = await freePort();
const web = path.join(root, 'web');
fs.mkdirSync(path.join(web, 'sales'), { recursive: true });
fs.mkdirSync(path.join(root, 'Log'));
fs.mkdirSync(path.join(root, 'Data'));

fs.writeFileSync(path.join(web, 'index.html'), `<!doctype html>
<html><head><title>Front</title><script src="app.js" defer></script></head>
<body><h1>Databases</h1><p id="name">loading</p></body></html>
`);
fs.writeFileSync(path.join(web, 'app.js'), `
const api = 'http://127.0.0.1:${dataPort}/api/';
async function call(command, body, uid) {
  const headers = { 'Content-Type': 'text/plain' };
  if (uid) headers.Authorization = 'Uid ' + uid;
  const response = await fetch(api + encodeURIComponent(command), { method: 'POST', headers, body });
  const answer = await response.json();
  if (!response.ok) throw new Error(command + ': ' + JSON.stringify(answer));
  return answer.result.records;
}
(async () => {
  try {
    // Listing the databases is the system user's.
    const session = await call('Connect', 'Database=Demo\\r\\nUser=Sys\\r\\nPassword=system-secret');
    const databases = await call('Show Databases', '', session[0][1]);
    document.getElementById('name').textContent = databases.map((record) => record[0]).join(',');
  } catch (error) {
    document.getElementById('name').textContent = 'failed: ' + error.message;
  }
})();
`);
fs.writeFileSync(path.join(web, 'sales', 'index.html'),
  '<!doctype html><html><body><h1 id="sales">Sales figures</h1></body></html>\n');

const control = path.join(root, 'Control.txt');
fs.writeFileSync(control, [
  '[Data Service]', 'DataService=True', `DataServicePort=${dataPort}`, 'BuiltInIp=127.0.0.1',
  'PasswordIterations=1000', `Cors=http://127.0.0.1:${webPort}`,
  '[Web Service]', 'WebService=True', `WebServicePort=${webPort}`, `WebServiceDirectory=${web}`,
  '[Log]', `LogDirectory=${path.join(root, 'Log')}`, ''].join('\n'));
const created = spawnSync(server, [`CONTROLFILE=${control}`, `CREATEDATABASE=${path.join(root, 'Data', 'Demo')}`],
  { env: { ...process.env, MOLVEX_ADMIN_PASSWORD: 'secret', MOLVEX_SYS_PASSWORD: 'system-secret' }, encoding: 'utf8' });
assert.equal(created.status, 0, created.stdout + created.stderr);
const databaseControl = path.join(root, 'Data', 'Demo', 'Control.txt');
fs.writeFileSync(databaseControl,
  fs.readFileSync(databaseControl, 'utf8').replace(/^WebDirectory=.*$/m, 'WebDirectory=/sales'));

const output = fs.openSync(path.join(root, 'output.txt'), 'w');
const child = spawn(server, ['PROCESS', `CONTROLFILE=${control}`], { stdio: ['ignore', output, output] });
let browser;
let failed = false;
try {
  await waitForPort(dataPort, child);
  await waitForPort(webPort, child);
  browser = await chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });

  const page = await browser.newPage();
  const front = await page.goto(`http://127.0.0.1:${webPort}/`);
  assert.equal(front.status(), 200);
  assert.match(front.headers()['content-type'], /^text\/html/);
  await page.waitForFunction(() => document.getElementById('name').textContent !== 'loading', null,
    { timeout: 30000 });
  assert.equal(await page.textContent('#name'), 'Demo');
  const shot = path.join(root, 'front.png');
  await page.screenshot({ path: shot });
  const png = fs.readFileSync(shot);
  assert.ok(png.length > 100, 'the screenshot is empty');
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

  // A browser without credentials fails the navigation itself; the request shows the answer.
  const refused = await page.request.get(`http://127.0.0.1:${webPort}/sales/`);
  assert.equal(refused.status(), 401);
  assert.equal(refused.headers()['www-authenticate'], 'Basic realm="Directory is protected by database"');

  const admitted = await browser.newContext({ httpCredentials: { username: 'Admin', password: 'secret' } });
  const salesPage = await admitted.newPage();
  const sales = await salesPage.goto(`http://127.0.0.1:${webPort}/sales/`);
  assert.equal(sales.status(), 200);
  assert.equal(await salesPage.textContent('#sales'), 'Sales figures');
  await admitted.close();

  const wrong = await browser.newContext({ httpCredentials: { username: 'Admin', password: 'wrong' } });
  assert.equal((await wrong.request.get(`http://127.0.0.1:${webPort}/sales/`)).status(), 403);
  await wrong.close();
  console.log('web port: page, data port calls, screenshot and protected page as expected');
} catch (error) {
  failed = true;
  console.error(error);
  console.error(fs.readFileSync(path.join(root, 'output.txt'), 'utf8'));
} finally {
  if (browser) await browser.close();
  child.kill('SIGTERM');
  await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
  fs.closeSync(output);
  if (!failed) fs.rmSync(root, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
