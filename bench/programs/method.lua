local Counter = {}
Counter.__index = Counter
function Counter:add(step) self.total = self.total + step end
local counter = setmetatable({total = 0}, Counter)
for i = 1, 4000000 do counter:add(3) end
print(counter.total)
