-- Driven by tests/nvim_lsp_test.sh: neovim, headless, with the shipped
-- editors/nvim set-up, opens a description with an error, waits for the
-- server's diagnostics, asks for a hover and moves the cursor, whose line
-- the server passes on to a preview's channel. Writes what it saw to the
-- file named by $VEK_NVIM_RESULT and quits; the script checks it.
local result = {}
local function finish(ok)
  local out = io.open(os.getenv('VEK_NVIM_RESULT'), 'w')
  out:write(table.concat(result, '\n') .. '\n')
  out:close()
  vim.cmd(ok and 'qall!' or 'cquit! 1')
end

require('vek.lsp').setup({ cmd = { os.getenv('VEK_LSP') } })
vim.cmd('edit ' .. os.getenv('VEK_NVIM_FILE'))
if vim.bo.filetype ~= 'vek' then
  table.insert(result, 'filetype: ' .. vim.bo.filetype)
  finish(false)
  return
end

local got = vim.wait(10000, function() return #vim.diagnostic.get(0) > 0 end, 20)
if not got then
  table.insert(result, 'no diagnostics')
  finish(false)
  return
end
for _, d in ipairs(vim.diagnostic.get(0)) do
  table.insert(result, string.format('diagnostic %d:%d %s', d.lnum + 1, d.col + 1, d.message))
end

-- The cursor on ".A" of line 10.
vim.api.nvim_win_set_cursor(0, { 10, 4 })
local answers = vim.lsp.buf_request_sync(0, 'textDocument/hover',
  vim.lsp.util.make_position_params(), 5000)
for _, answer in pairs(answers or {}) do
  if answer.result and answer.result.contents then
    table.insert(result, 'hover ' .. answer.result.contents.value:gsub('\n', ' '))
  end
end
-- The cursor moves to line 8: the set-up tells the server, which tells
-- the preview's channel (the script listens there).
vim.api.nvim_win_set_cursor(0, { 8, 0 })
vim.api.nvim_exec_autocmds('CursorMoved', { buffer = 0 })
local told = vim.wait(10000, function()
  return vim.loop.fs_stat(os.getenv('VEK_NVIM_TOLD')) ~= nil
end, 20)
if not told then table.insert(result, 'the preview was told nothing') end
finish(told)
