namespace KorvaneHelper {}
