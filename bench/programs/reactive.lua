-- The same engine in Lua: relations (source, field, reaction), a queue that
-- keeps a reaction from running again while it is queued, drained last in
-- first out.
local relations, queue = {}, {}

local function pending(source, reaction)
  for _, r in ipairs(queue) do
    if r[1] == source and r[2] == reaction then return true end
  end
  return false
end

local function check(source, field)
  for _, rel in ipairs(relations) do
    local s, f, reaction = rel[1], rel[2], rel[3]
    if s == source and f == field and not (#queue > 0 and pending(s, reaction)) then
      if #queue > 0 then
        queue[#queue + 1] = {s, reaction, false}
      else
        queue[1] = {s, reaction, true}
        reaction()
        while #queue > 0 do
          local record = queue[#queue]
          if record[3] then
            queue[#queue] = nil
          else
            local size = #queue
            record[2]()
            if size == #queue then queue[#queue] = nil else record[3] = true end
          end
        end
      end
    end
  end
end

local Reactor = {}
Reactor.__index = function(t, k) return rawget(t, "_fields")[k] end
Reactor.__newindex = function(t, k, v)
  rawget(t, "_fields")[k] = v
  check(t, k)
end
local function reactor(v) return setmetatable({_fields = {v = v}}, Reactor) end

local a, b, c = reactor(0), reactor(0), reactor(0)
local function first() b.v = a.v + 1 end
local function second() c.v = b.v * 2 end
relations[1] = {a, "v", first}
relations[2] = {b, "v", second}
first()
second()
local total = 0.0
for i = 1, 200000 do
  a.v = i
  total = total + c.v
end
print(string.format("%.1f", total))
