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
  // The page preview at the cursor's line; the server starts vekdraw.
  // It then follows the cursor through the highlight requests VS Code
  // sends as the cursor moves.
  context.subscriptions.push(vscode.commands.registerTextEditorCommand('vek.preview', (editor) =>
    client.sendRequest('workspace/executeCommand', {
      command: 'vek.openPreview',
      arguments: [editor.document.uri.toString(), editor.selection.active.line],
    })));
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
