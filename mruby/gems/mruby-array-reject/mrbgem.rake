MRuby::Gem::Specification.new('mruby-array-reject') do |spec|
  spec.license = 'none stated yet (see package/copyright)'
  spec.authors = 'sieve developers'
  spec.summary = "Array's own reject: the block called directly, in C where that cannot be told apart"
  # Its initialisation must find Fiber#initialize already defined.
  spec.add_dependency 'mruby-fiber', core: 'mruby-fiber'
end
