# Bash completion for ftsdegrade: verbs as the first word, then each verb's
# options, apodization names, folders for output options, and file names.
_ftsdegrade() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD-1]}
  local verbs="reduce info line-shape match quantify identify serve"
  local batch="-C --directory -j --jobs --csv --jcamp --plot -h --help --version --"
  local apodizations="boxcar triangle hamming blackman-harris norton-beer-weak norton-beer-medium
    norton-beer-strong nb-weak nb-medium nb-strong"
  COMPREPLY=()
  if [[ $COMP_CWORD -eq 1 ]]; then
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$batch" -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W "$verbs" -- "$cur"; compgen -f -- "$cur")
    fi
    return
  fi
  local verb=${COMP_WORDS[1]} options
  case $verb in
    reduce)
      options="-r --resolution -a --apodization -s --shift --fov --phase --modulation-loss -w --window --scale
        --min-transmittance --adjust --batch-labels
        --block -o --output --csv --jcamp --plot -j --jobs -q --quiet --json -h --help --" ;;
    info) options="--block --json -h --help --" ;;
    line-shape)
      options="-r --resolution -a --apodization --fov --phase --modulation-loss --at --spacing --csv --plot -h
        --help --" ;;
    match)
      options="-w --window -a --apodization -r --resolution --shift --max-shift --no-shift --stretch
        --no-stretch --fov --phase --modulation-loss --baseline-degree --model --no-scale --no-baseline --block
        --reference-block --json -q --quiet --plot --csv -o --output
        -h --help --" ;;
    quantify)
      options="-w --window -a --apodization -r --resolution --shift --max-shift --no-shift --stretch
        --no-stretch --fov --phase --modulation-loss --baseline-degree --model --path-length --block
        --reference-block --json -q --quiet --plot --csv -o --output
        -h --help --" ;;
    identify)
      options="-w --window -a --apodization -r --resolution --shift --max-shift --no-shift --stretch
        --no-stretch --fov --phase --modulation-loss --baseline-degree --model --top -j --jobs --no-cache --block
        --json -q --quiet --plot --csv -o --output
        -h --help --" ;;
    serve) options="-p --port --host --allow-host --open --max-upload --library -h --help --" ;;
    *) verb="" options=$batch ;;
  esac
  case $prev in
    -a | --apodization)
      [[ -n $verb ]] && mapfile -t COMPREPLY < <(compgen -W "$apodizations" -- "$cur")
      return ;;
    --model)
      [[ -n $verb ]] && mapfile -t COMPREPLY < <(compgen -W "absorbance linear" -- "$cur")
      return ;;
    -o | --output | -C | --directory | --library)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return ;;
    -r | --resolution | -s | --shift | -w | --window | --scale | --min-transmittance | -j | --jobs | \
      --spacing | -p | --port | --host | --allow-host | --max-upload | --max-shift | --stretch | --baseline-degree | \
      --path-length | --fov | --phase | --modulation-loss | --at | --block | --reference-block | --top)
      return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _ftsdegrade ftsdegrade
