# Floats: a numerical integration and a few Math functions.
sum = 0.0
n = 500_000
h = 1.0 / n
i = 0
while i < n
  x = (i + 0.5) * h
  sum += 4.0 / (1.0 + x * x) + Math.sin(x) * Math.sqrt(x)
  i += 1
end
puts (sum * h).round(6)
