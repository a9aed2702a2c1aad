-- sieve's script in Lua, for the benchmark's side by side: the list 2..max,
-- its first element taken as a prime, its multiples filtered out of the rest
-- with a closure, until prime * prime > max; the same line printed.
local function reject(list, from, drop)
  local kept, n = {}, 0
  for k = from, #list do
    local v = list[k]
    if not drop(v) then
      n = n + 1
      kept[n] = v
    end
  end
  return kept
end

local function sieve(max)
  local target = {}
  for i = 2, max do target[i - 1] = i end
  local ret = {}
  while #target > 0 do
    local prime = target[1]
    ret[#ret + 1] = prime
    if prime * prime > max then
      for k = 2, #target do ret[#ret + 1] = target[k] end
      return ret
    end
    target = reject(target, 2, function(i) return i % prime == 0 end)
  end
  return ret
end

local primes = sieve(10000)
local first, last = {}, {}
for k = 1, 10 do
  first[k] = primes[k]
  last[k] = primes[#primes - 10 + k]
end
io.write("[", table.concat(first, ", "), "]...[", table.concat(last, ", "), "]\n")
