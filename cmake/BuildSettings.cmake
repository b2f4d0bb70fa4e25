# Build settings that are addresses or secrets: placeholders here, real values come from
# -D options at configure time or from a --config file at run time. Nothing real is committed.
