-- vek-lsp for neovim, without plugins: starts (or reuses) the language
-- server for every buffer of filetype vek.
--   require('vek.lsp').setup()            -- in init.lua
--   require('vek.lsp').setup({ cmd = { '/path/to/vek-lsp' } })
-- neovim 0.8 and later start it with vim.lsp.start; 0.7 (Debian 12) with
-- vim.lsp.start_client and vim.lsp.buf_attach_client.
local M = {}

local function root_of(buffer)
  local name = vim.api.nvim_buf_get_name(buffer)
  return vim.fn.fnamemodify(name, ':p:h')
end

local clients = {}

function M.start(buffer, options)
  options = options or {}
  local config = {
    name = 'vek-lsp',
    cmd = options.cmd or { 'vek-lsp' },
    root_dir = root_of(buffer),
  }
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
