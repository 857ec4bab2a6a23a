-- .vek files are vek descriptions.
vim.api.nvim_create_autocmd({ 'BufNewFile', 'BufRead' }, {
  pattern = { '*.vek', '*.VEK' },
  callback = function() vim.bo.filetype = 'vek' end,
})
