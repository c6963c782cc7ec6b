local a, b = {}, {}
for i = 1, 400000 do
  a[i] = i * 7 % 200003
  b[i] = i * 13 % 300007
end

local function keys(items)
  local set = {}
  for _, x in ipairs(items) do set[x] = true end
  return set
end

-- Keeps each item once, in order, when keep accepts it.
local function pass(out, seen, items, keep)
  for _, x in ipairs(items) do
    if not seen[x] and keep(x) then
      seen[x] = true
      out[#out + 1] = x
    end
  end
  return out
end

local function all() return true end
local sa, sb = keys(a), keys(b)
print(#pass({}, {}, a, all))
local seen, out = {}, {}
pass(out, seen, a, all)
print(#pass(out, seen, b, all))
print(#pass({}, {}, a, function(x) return sb[x] end))
print(#pass({}, {}, a, function(x) return not sb[x] end))
seen, out = {}, {}
pass(out, seen, a, function(x) return not sb[x] end)
print(#pass(out, seen, b, function(x) return not sa[x] end))
