// The language client of the vek extension: starts vek-lsp (the setting
// vek.server.path, else vek-lsp on PATH) for the .vek files of the window.
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function activate(context) {
  const command = vscode.workspace.getConfiguration('vek').get('server.path') || 'vek-lsp';
  const server = { command, args: [] };
  client = new LanguageClient('vek', 'vek-lsp', { run: server, debug: server }, {
    documentSelector: [{ scheme: 'file', language: 'vek' }],
  });
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
