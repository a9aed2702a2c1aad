module Sieve
  def self.sieve(max)
    target = (2..max).to_a
    ret = []
    until target.empty?
      ret << (prime = target.shift)
      break if prime * prime > max
      t = []
      target.each {|i| t << i if i % prime != 0 }
      target = t
    end
    ret + target
  end
end
sieve = Sieve.sieve(10000)
print sieve.first(10), '...', sieve.last(10), "\n"
