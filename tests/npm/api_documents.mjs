// The server's API documents as clients of other makers read them: the OpenAPI document must pass
// a validating parser with every $ref resolved, the OpenRPC document must validate against the
// OpenRPC meta-schema, and clients built at run time from each document must call the server.
// Usage: node api_documents.mjs <port> <database> <user> <password>, the user one that may show the
// databases (Sys or SysTech).
// Exits with 1, naming what failed, on the first failure.
import assert from 'node:assert/strict';

import SwaggerParser from '@apidevtools/swagger-parser';
import { Client, HTTPTransport, RequestManager } from '@open-rpc/client-js';
import { openrpcDocument } from '@open-rpc/meta-schema';
import Ajv from 'ajv';
import OpenAPIClientAxios from 'openapi-client-axios';

const [port, database, user, password] = process.argv.slice(2);
if (!port || !database || !user || password === undefined) {
  console.error('usage: node api_documents.mjs <port> <database> <user> <password>');
  process.exit(2);
}
const base = `http://127.0.0.1:${port}`;

async function fetchJson(url, init) {
  const response = await fetch(url, init);
  assert.equal(response.status, 200, `${url}: status ${response.status}`);
  assert.equal(response.headers.get('content-type'), 'application/json; charset=utf-8', url);
  return response.json();
}

// The Uid of a Connect answer's session record, by its field name.
function uidOf(result) {
  const index = result.fields.findIndex((field) => field.name === 'Uid');
  assert.ok(index >= 0, 'the session record has no Uid field');
  const uid = result.records[0][index];
  assert.match(uid, /^[0-9A-F]{64}$/, 'Uid');
  return uid;
}

// A successful record answer: fields and records, and no error.
function checkRecords(answer, what) {
  assert.equal(answer.error, undefined, `${what}: ${JSON.stringify(answer.error)}`);
  assert.ok(Array.isArray(answer.fields) && Array.isArray(answer.records), `${what}: no record result`);
  console.log(`${what}: OK`);
}

async function checkOpenApi() {
  const document = await fetchJson(`${base}/.well-known/OpenApi.Json`);
  assert.equal(document.openapi, '3.1.0');
  assert.equal(document.servers[0].url, `${base}/api`);
  // validate() dereferences the document: a $ref that points nowhere is an error.
  const validated = await SwaggerParser.validate(structuredClone(document));
  assert.ok(validated.paths['/showDatabaseCommand'].post.requestBody.content, 'requestBody not resolved');
  console.log(`OpenAPI validation (${Object.keys(document.paths).length} paths): OK`);

  const api = new OpenAPIClientAxios.default({ definition: document });
  const client = await api.init();
  const connect = await client.connect(null, { Database: database, User: user, Password: password });
  checkRecords(connect.data.result, 'openapi-client-axios connect');
  const headers = { headers: { Authorization: `Uid ${uidOf(connect.data.result)}` } };
  const databases = await client.showDatabases(null, undefined, headers);
  checkRecords(databases.data.result, 'openapi-client-axios showDatabases');
  assert.ok(databases.data.result.records.some((record) => record.includes(database)), 'showDatabases');
  const command = await client.showDatabaseCommand(null, { Command: 'Show Dimensions' }, headers);
  checkRecords(command.data.result, 'openapi-client-axios showDatabaseCommand');
  assert.equal(command.data.result.records.length, 1, 'showDatabaseCommand');
}

async function checkOpenRpc() {
  const document = await fetchJson(`${base}/rpc/`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ jsonrpc: '2.0', method: 'rpc.discover', id: 1 }),
  });
  assert.equal(document.openrpc, '1.3.2');
  assert.equal(document.servers[0].url, `${base}/rpc`);
  // The meta-schema describes the schemas inside a document by a JSON Schema meta-schema of its own
  // address, which its package does not carry; draft 7's, which ajv carries, stands in for it, so
  // every schema of the document is still checked as a schema.
  const { $schema, ...schema } = openrpcDocument;
  const ajv = new Ajv.default({ strict: false, allErrors: true, validateFormats: false });
  // It is referred to with and without the closing "/", which are two addresses to ajv.
  ajv.addSchema({
    $id: 'https://meta.json-schema.tools/',
    allOf: [{ $ref: 'http://json-schema.org/draft-07/schema#' }],
    definitions: { JSONSchemaObject: { properties: { $ref: { type: 'string' } } } },
  });
  ajv.addSchema({ $id: 'https://meta.json-schema.tools', $ref: 'https://meta.json-schema.tools/' });
  const validate = ajv.compile(schema);
  assert.ok(validate(document), `OpenRPC validation: ${ajv.errorsText(validate.errors)}`);
  console.log(`OpenRPC validation (${document.methods.length} methods): OK`);

  const rpc = (headers) =>
    new Client(new RequestManager([new HTTPTransport(document.servers[0].url, { headers })]));
  const connect = await rpc({}).request({
    method: 'Connect',
    params: { Database: database, User: user, Password: password },
  });
  checkRecords(connect, 'open-rpc client Connect');
  const databases = await rpc({ Authorization: `Uid ${uidOf(connect)}` }).request({
    method: 'ShowDatabases',
    params: {},
  });
  checkRecords(databases, 'open-rpc client ShowDatabases');
}

try {
  await checkOpenApi();
  await checkOpenRpc();
} catch (error) {
  console.error(error?.stack ?? String(error));
  process.exit(1);
}
