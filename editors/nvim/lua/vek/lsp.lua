-- vek-lsp for neovim, without plugins: starts (or reuses) the language
-- server for every buffer of filetype vek.
--   require('vek.lsp').setup()            -- in init.lua
--   require('vek.lsp').setup({ cmd = { '/path/to/vek-lsp' } })
--   require('vek.lsp').setup({ preview = false })  -- no preview link
-- neovim 0.8 and later start it with vim.lsp.start; 0.7 (Debian 12) with
-- vim.lsp.start_client and vim.lsp.buf_attach_client.
local M = {}

local function root_of(buffer)
  local name = vim.api.nvim_buf_get_name(buffer)
  return vim.fn.fnamemodify(name, ':p:h')
end

local clients = {}

-- The page preview follows the cursor: vek-lsp passes each new cursor
-- line on to a running `vekdraw -preview`; :VekPreview starts one at the
-- cursor's line. For a buffer the server is attached to (lspconfig users
-- call it from on_attach).
function M.attach_preview(buffer)
  local last = nil
  vim.api.nvim_create_autocmd({ 'CursorMoved', 'CursorMovedI' }, {
    buffer = buffer,
    callback = function()
      local line = vim.api.nvim_win_get_cursor(0)[1] - 1
      if line == last then return end
      last = line
      vim.lsp.buf_notify(buffer, 'vek/cursorLine', {
        textDocument = { uri = vim.uri_from_bufnr(buffer) },
        position = { line = line, character = 0 },
      })
    end,
  })
  vim.api.nvim_buf_create_user_command(buffer, 'VekPreview', function()
    vim.lsp.buf_request(buffer, 'workspace/executeCommand', {
      command = 'vek.openPreview',
      arguments = { vim.uri_from_bufnr(buffer), vim.api.nvim_win_get_cursor(0)[1] - 1 },
    }, function() end)
  end, { desc = 'The page preview of this description, at the cursor' })
end

function M.start(buffer, options)
  options = options or {}
  local config = {
    name = 'vek-lsp',
    cmd = options.cmd or { 'vek-lsp' },
    root_dir = root_of(buffer),
  }
  if options.preview ~= false then M.attach_preview(buffer) end
  if vim.lsp.start then
    return vim.lsp.start(config, { bufnr = buffer })
  end
  local id = clients[config.root_dir]
  if id == nil or vim.lsp.get_client_by_id(id) == nil then
    id = vim.lsp.start_client(config)
    clients[config.root_dir] = id
  end
  if id then vim.lsp.buf_attach_client(buffer, id) end
  return id
end

function M.setup(options)
  vim.api.nvim_create_autocmd('FileType', {
    pattern = 'vek',
    callback = function(event) M.start(event.buf, options) end,
  })
end

return M
