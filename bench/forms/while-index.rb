module Sieve
  def self.sieve(max)
    target = (2..max).to_a
    ret = []
    until target.empty?
      ret << (prime = target.shift)
      break if prime * prime > max
      t = []
      k = 0
      while k < target.size
        i = target[k]
        t << i if i % prime != 0
        k += 1
      end
      target = t
    end
    ret + target
  end
end
sieve = Sieve.sieve(10000)
print sieve.first(10), '...', sieve.last(10), "\n"
