-- vek-lsp as a server of nvim-lspconfig:
--   require('vek.lspconfig')               -- registers vek_lsp
--   require('lspconfig').vek_lsp.setup({})
local configs = require('lspconfig.configs')
local util = require('lspconfig.util')

if not configs.vek_lsp then
  configs.vek_lsp = {
    default_config = {
      cmd = { 'vek-lsp' },
      filetypes = { 'vek' },
      root_dir = function(name)
        return util.root_pattern('.git')(name) or util.path.dirname(name)
      end,
      single_file_support = true,
      -- The page preview follows the cursor; :VekPreview opens it. A
      -- set-up with its own on_attach calls this itself.
      on_attach = function(_, buffer) require('vek.lsp').attach_preview(buffer) end,
    },
    docs = { description = 'vek-lsp, the language server of vek origami diagram descriptions' },
  }
end

return configs.vek_lsp
