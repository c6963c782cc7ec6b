local function ffib(n)
  if n < 2.0 then return n end
  return ffib(n - 1.0) + ffib(n - 2.0)
end
print(math.tointeger(ffib(32.0)))
