local names = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda"}
local words = {}
for i = 1, 160000 do
  for _, name in ipairs(names) do words[#words + 1] = name end
end
local counts = {}
for _, w in ipairs(words) do
  local n = counts[w]
  counts[w] = n and n + 1 or 1
end
print(counts["kappa"])
print(#words)
