// Replaced by the figure library sources.
